<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1"><context><name>x<byte value="xa"/>y<byte value="x1b"/>[2J</name><message id="a&#13;b"><source>s t␍</source><comment>c<byte value="xd"/></comment><translation type="unfinished">t</translation></message></context></TS>
