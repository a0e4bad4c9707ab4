#include "src/shared/logging.h"

namespace tavro {

Q_LOGGING_CATEGORY(lcHelp, "tavro.help", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSmsMail, "tavro.smsmail", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShared, "tavro.shared", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "tavro.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHmi, "tavro.hmi", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "tavro.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "tavro.web", QtInfoMsg)

QString oneLine(QString text) { return text.replace(u'\r', u' ').replace(u'\n', u' '); }

}  // namespace tavro
