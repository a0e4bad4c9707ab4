/*
 * Puts Help and SMSMail controls into the host's widgets and answers calls for their size, showing
 * and diagnostics. A Help view fills its panel context from the site and the module, then creates
 * a HelpWidget, which makes the control. An embedded SMSMail view works on the Help view's context
 * and record of made children instead of its own. Extents arrive in twips and are turned into
 * pixels by the context's scale where a widget is resized. Widgets are held by QPointer, because a
 * host's parent widget may delete them first.
 */
#include "platform/qt/module_views.h"

#include "platform/hmi/report_categories.h"
#include "src/packaging/embedded_notification.h"
#include "platform/qt/help_diagnostics.h"
#include "platform/qt/qt_container.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QJsonArray>

namespace tavro::qt {

namespace {

// resolveFile keeps a reference to module, so the module must outlive the context.
void setUpContext(PanelContext& context, Module& module, const packaging::SiteAccess& site, float twipsPerPixel)
{
    context.twipsPerPixel = twipsPerPixel;
    context.texts = std::make_shared<SiteLanguageTexts>(site);
    if (auto font = site.ambientText("FontSubstitute"); font && !font->isEmpty())
        context.fontSubstitute = *font;
    // Footer pictures are files of the HMI installation, found through its application service.
    context.resolveFile = [&module](const QString& name) { return module.application().path(name); };
    // Help pages are served from the installation only: the folder the application service
    // resolves "." into. Without one the browser refuses every page and says so.
    try {
        // cleanPath drops the trailing dot: "/hmi/." becomes "/hmi". When path() throws, the root
        // stays empty.
        context.installationRoot = QDir::cleanPath(module.application().path(QStringLiteral(".")));
    } catch (const std::exception&) {
    }
}

// The keyboard keys that press the help's keys: the default ones, changed by the host's
// ambient "Keys" in the syntax of tavro-panel --keys. A text that is not understood changes
// nothing and is logged with the entry at fault.
hmi::PanelKeyMap panelKeys(const packaging::SiteAccess& site)
{
    const auto changes = site.ambientText("Keys");
    if (!changes)
        return hmi::defaultPanelKeys();
    QString bad;
    if (auto changed = hmi::changedPanelKeys(hmi::defaultPanelKeys(), *changes, bad))
        return std::move(*changed);
    qCWarning(hmi::lcHelp).noquote()
        << QStringLiteral("ambient property \"Keys\": \"%1\" is not understood; the default keys hold").arg(bad);
    return hmi::defaultPanelKeys();
}

// The cast is unchecked: what the site names as parent must be a QWidget or null.
QWidget* parentOf(const packaging::SiteAccess& site) { return static_cast<QWidget*>(site.parentWidget()); }

}  // namespace

QtHelpView::QtHelpView(Module& module, const packaging::SiteAccess& site, float twipsPerPixel,
                       const packaging::ChildControlMaker& makeChild, const QStringList& messages)
    : module_(module), messages_(messages)
{
    setUpContext(context_, module, site, twipsPerPixel);
    context_.keys = panelKeys(site);
    const NotificationMaker makeNotification = [this,
                                                makeChild](Module&, const ChildSpec& spec, ControlKit& kit,
                                                           SMSMail*& control) -> std::unique_ptr<NotificationChild> {
        // This runs while the HelpWidget is still being constructed, when widget_ is not yet set.
        // An SMSMail view made below asks this view for made(), so the record has to be known
        // before makeChild is called.
        if (auto* qtKit = dynamic_cast<QtKit*>(&kit))
            made_ = &qtKit->made();
        auto container = kit.makeContainer(spec);
        auto* placed = dynamic_cast<QtContainer*>(container.get());
        if (!placed || !placed->controlWidget())
            throw Failure(ObjectNotSet, QStringLiteral("not a container of this kit"), QStringLiteral("QtKit"));
        // Fetched before the container is moved into makeChild, after which this function no
        // longer owns it.
        QWidget* containerWidget = placed->controlWidget();
        auto child = makeChild(std::move(container), containerWidget, *this);
        // makeChild must return an EmbeddedNotification, as the cast is unchecked. The caller gets
        // a plain pointer to the control here and its owner as the return value.
        control = static_cast<packaging::EmbeddedNotification*>(child.get())->smsmail();
        return child;
    };
    widget_ = new HelpWidget(context_, module, parentOf(site), makeNotification);
    // Covers a control that was made without calling makeNotification.
    made_ = &widget_->made();
    widget_->setWindowTitle(QStringLiteral("Tavro help"));
}

// The widget's destruction terminates the control.
QtHelpView::~QtHelpView() { delete widget_.data(); }

void QtHelpView::setExtent(Twips width, Twips height)
{
    // At 15 twips per pixel, 9600 twips become 640 pixels. The resize event then raises
    // UserControl_Resize in HelpWidget.
    if (widget_)
        widget_->resize(context_.pixels(width), context_.pixels(height));
}

Twips QtHelpView::width() const
{
    if (!widget_)
        return 0;
    // The control's own surface knows its width in twips; without one the widget's pixels are
    // scaled back, 640 at 15 giving 9600.
    const auto& surface = widget_->control().help().children().surface;
    return surface ? surface->width() : widget_->width() * context_.twipsPerPixel;
}

Twips QtHelpView::height() const
{
    if (!widget_)
        return 0;
    const auto& surface = widget_->control().help().children().surface;
    return surface ? surface->height() : widget_->height() * context_.twipsPerPixel;
}

void QtHelpView::show()
{
    if (widget_)
        widget_->show();
}

QJsonObject QtHelpView::describe() const
{
    if (!widget_)
        return {};
    QJsonObject described = describeHelp(*widget_, module_);
    // messages_ is a reference to the module's list, so messages shown after this view was made
    // are included.
    described.insert("messages", QJsonArray::fromStringList(messages_));
    return described;
}

bool QtHelpView::pressFooterKey(int key) { return qt::pressFooterKey(*made_, key); }

bool QtHelpView::pressNotificationKey(int key) { return qt::pressNotificationKey(*made_, key); }

bool QtHelpView::tick(const QString& timer) { return tickTimer(*made_, timer); }

bool QtHelpView::waitForVideo(int ms) { return qt::waitForVideo(*made_, ms); }

bool QtHelpView::waitForPage(int ms) { return qt::waitForPage(*made_, ms); }

QtSMSMailView::QtSMSMailView(Module& module, const packaging::SiteAccess& site, float twipsPerPixel, QtHelpView* parent)
{
    PanelContext* context = parent ? &parent->context() : nullptr;
    MadeControls* made = parent ? &parent->made() : nullptr;
    // The site's settings and twipsPerPixel count only for a view without a parent; an embedded
    // one takes the parent's scale, texts and font.
    if (!parent) {
        ownContext_ = std::make_unique<PanelContext>();
        setUpContext(*ownContext_, module, site, twipsPerPixel);
        ownMade_ = std::make_unique<MadeControls>();
        context = ownContext_.get();
        made = ownMade_.get();
    }
    widget_ = new ControlWidget(*context, QStringLiteral("SMSMail"), parentOf(site));
    // The kit holds on to the context, widget and record, and the control is made through the kit,
    // which fixes this order.
    kit_ = std::make_unique<QtKit>(*context, *widget_, *made);
    control_ = createSMSMail(module, *kit_);
}

QtSMSMailView::~QtSMSMailView()
{
    // Taken down in reverse order of making: the control can still use its children while it
    // terminates, and the kit goes before its widget. Deleting a null pointer does nothing if the
    // host has already destroyed the widget.
    control_->UserControl_Terminate();
    control_.reset();
    kit_.reset();
    delete widget_.data();
}

void QtSMSMailView::setExtent(Twips width, Twips height)
{
    // The surface takes the new size first, so that the resize handler finds it there. The handler
    // is raised here explicitly, even when there is no surface.
    if (auto& surface = control_->children().surface) {
        surface->setWidth(width);
        surface->setHeight(height);
    }
    control_->UserControl_Resize();
}

Twips QtSMSMailView::width() const
{
    const auto& surface = control_->children().surface;
    return surface ? surface->width() : 0;
}

Twips QtSMSMailView::height() const
{
    const auto& surface = control_->children().surface;
    return surface ? surface->height() : 0;
}

void QtSMSMailView::show()
{
    if (widget_)
        widget_->show();
    // Raised at each call, unlike the Help widget, which raises its show handler once.
    control_->UserControl_Show();
}

}  // namespace tavro::qt
