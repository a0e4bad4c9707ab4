<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1"><context><name>c</name><message id="heading/1031/Alarms/M1/7"><source>s</source><translation><numerusform><numerusform><numerusform><numerusform><numerusform><numerusform>x</numerusform></numerusform></numerusform></numerusform></numerusform></numerusform></translation></message></context></TS>
