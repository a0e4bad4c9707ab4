// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The Designer plugin loaded as Qt Designer loads it: the plugin's collection, each control's
// entry in the widget box, and the widget Designer places on a form.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Looks an entry up by its class name, with null for a name the plugin does not offer. The entry
// stays the plugin's, so callers must not delete it.
QDesignerCustomWidgetInterface* entry(QDesignerCustomWidgetCollectionInterface* collection, const QString& name)
{
    for (auto* w : collection->customWidgets())
        if (w->name() == name)
            return w;
    return nullptr;
}

// The loader is static, so the tests share one load of the plugin and get the same root object
// each time. If the library does not load or lacks the interface, the cast gives null.
QDesignerCustomWidgetCollectionInterface* loadedCollection()
{
    static QPluginLoader loader(QStringLiteral(TAVRO_DESIGNER_PLUGIN));
    return qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
}

TEST(DesignerPlugin, offersBothControlsWithTheirToolboxBitmaps)
{
    auto* collection = loadedCollection();
    ASSERT_TRUE(collection);
    // An exact count: a control added to the plugin fails here until the list below names it too.
    ASSERT_EQ(collection->customWidgets().size(), 2);
    for (const char* name : {"Help", "SMSMail"}) {
        auto* w = entry(collection, QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->group(), QStringLiteral("Tavro"));
        EXPECT_FALSE(w->isContainer());
        // value(0) gives an invalid size for an icon without bitmaps, so a missing bitmap fails
        // the comparison instead of reading past an empty list.
        const QSize bitmap = w->icon().availableSizes().value(0);
        EXPECT_EQ(bitmap, QSize(16, 15)) << name;
        EXPECT_TRUE(w->domXml().contains(QStringLiteral("class=\"%1\"").arg(QLatin1String(name))));
    }
}

// The geometry a dropped control gets from its entry's form snippet.
QRect droppedGeometry(const QString& domXml)
{
    // The order of the elements does not matter: moveLeft and moveTop shift the rectangle and keep
    // its size, while setWidth and setHeight keep its corner.
    QXmlStreamReader xml(domXml);
    QRect r;
    while (!xml.atEnd()) {
        // Text and end tags are passed over; readElementText below has already moved the reader to
        // the end tag of the element it read.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("x"))
            r.moveLeft(xml.readElementText().toInt());
        else if (name == QLatin1String("y"))
            r.moveTop(xml.readElementText().toInt());
        else if (name == QLatin1String("width"))
            r.setWidth(xml.readElementText().toInt());
        else if (name == QLatin1String("height"))
            r.setHeight(xml.readElementText().toInt());
    }
    return r;
}

TEST(DesignerPlugin, aDroppedControlTakesTheSizeOfItsDesignTimeLayout)
{
    // At 15 twips to the pixel, 19200 gives 1280 and 9315 gives 621.
    const struct {
        const char* name;
        QRect geometry;
    } cases[] = {
        {"Help", QRect(0, 0, 1280, 1024)}, {"SMSMail", QRect(0, 0, 1280, 621)},  // 19200 x 9315 twips
    };
    for (const auto& c : cases) {
        auto* w = entry(loadedCollection(), QString::fromLatin1(c.name));
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(droppedGeometry(w->domXml()), c.geometry) << c.name << ": " << w->domXml().toStdString();
    }
}

TEST(DesignerPlugin, aPlacedHelpShowsItsDesignTimeLayout)
{
    auto* help = entry(loadedCollection(), QStringLiteral("Help"));
    ASSERT_TRUE(help);
    // Made without a parent, so the test owns the widget and must delete it.
    std::unique_ptr<QWidget> w(help->createWidget(nullptr));
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->metaObject()->className(), "Help");  // Designer refuses any other
    EXPECT_EQ(w->size(), QSize(1280, 1024));
    // The names hold letters such as ü and ß, so they are read as UTF-8; the search goes through
    // all levels of children.
    const auto child = [&](const char* name) { return w->findChild<QWidget*>(QString::fromUtf8(name)); };
    auto* heading = qobject_cast<QLabel*>(child("Überschrift"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("@0"));
    EXPECT_EQ(heading->geometry(), QRect(0, 104, 1280, 45));
    // The widget is not shown here, so isVisible would be false for every child. isHidden tells
    // whether the child itself would stay away once its parent appears.
    EXPECT_FALSE(heading->isHidden());
    for (const char* name : {"Fußzeile", "Header"})
        ASSERT_TRUE(child(name) && !child(name)->isHidden()) << name;
    // 916 + 108 = 1024: the footer ends at the control's lower edge.
    EXPECT_EQ(child("Fußzeile")->geometry(), QRect(0, 916, 1280, 108));
    // Hidden at design time: the code shows them.
    for (const char* name : {"TextAusgabe(1)", "CPU(0)", "SMSMail", "BildBox", "ActiveMovie", "WebBrowser"})
        ASSERT_TRUE(child(name) && child(name)->isHidden()) << name;
    EXPECT_EQ(child("TextAusgabe(20)")->geometry(), QRect(4, 722, 1260, 30));
}

TEST(DesignerPlugin, aPlacedSMSMailShowsItsFourKeys)
{
    auto* smsmail = entry(loadedCollection(), QStringLiteral("SMSMail"));
    ASSERT_TRUE(smsmail);
    std::unique_ptr<QWidget> w(smsmail->createWidget(nullptr));
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->metaObject()->className(), "SMSMail");
    EXPECT_EQ(w->size(), QSize(1280, 621));
    for (int k = 1; k <= 4; ++k) {
        QWidget* key = w->findChild<QWidget*>(QStringLiteral("Senden(%1)").arg(k));
        ASSERT_TRUE(key) << k;
        // Each key is 108 wide with a gap of 4, hence the step of 112: key 4 starts at 20 + 336 =
        // 356.
        EXPECT_EQ(key->geometry(), QRect(20, 20 + 112 * (k - 1), 108, 108)) << k;
        EXPECT_FALSE(key->isHidden());
    }
}

TEST(DesignerPlugin, aPlacedSMSMailTakesItsBackColorAsAProperty)
{
    auto* smsmail = entry(loadedCollection(), QStringLiteral("SMSMail"));
    ASSERT_TRUE(smsmail);
    std::unique_ptr<QWidget> w(smsmail->createWidget(nullptr));
    ASSERT_TRUE(w);
    // Read and written by name through the meta-object, the way Designer's property editor reaches
    // it.
    EXPECT_EQ(w->property("BackColor").value<QColor>(), QColor(0, 0, 0xC0));
    w->setProperty("BackColor", QColor(0, 128, 0));
    EXPECT_EQ(w->property("BackColor").value<QColor>(), QColor(0, 128, 0));
    // The keys end at y 128, so this point shows bare background, which proves that the new colour
    // is drawn and not just stored.
    EXPECT_EQ(w->grab().toImage().pixel(640, 300), qRgb(0, 128, 0));
}

}  // namespace
