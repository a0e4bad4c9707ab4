#include "tavro/panel/state_dump.h"

#include "tavro/qt/help_diagnostics.h"

namespace tavro::panel {

QJsonValue toJson(const Value& v)
{
    if (v.isEmpty() || v.isNull())
        return QJsonValue();
    if (v.isBoolean())
        return v.toBool();
    if (v.isText())
        return v.toText();
    return v.toDouble();
}

QJsonObject dumpPanel(const qt::HelpWidget& widget, const Module& module, const hmi::PanelPlatform& platform,
                      const QStringList& messages)
{
    QJsonArray writes, keyOperations, errors;
    for (const auto& write : platform.variables.controlWrites())
        writes.append(QJsonObject{{"name", write.name}, {"value", toJson(write.value)}});
    for (std::int32_t code : platform.keyOperations)
        keyOperations.append(code);
    for (const auto& r : platform.errors.reports())
        errors.append(QJsonObject{{"number", r.number},
                                  {"description", r.description},
                                  {"source", r.source},
                                  {"procedure", r.procedure},
                                  {"first", r.first}});
    QJsonObject dump = qt::describeHelp(widget, module);
    dump.insert("hmi", QJsonObject{{"writes", writes}, {"keyOperations", keyOperations}});
    dump.insert("errors", errors);
    dump.insert("messages", QJsonArray::fromStringList(messages));
    return dump;
}

}  // namespace tavro::panel
