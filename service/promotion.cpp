/*
 * Builds the promotion settings from environment variables on each call, keeping nothing between
 * calls, and derives the login address from them.
 */
#include "service/promotion.h"

namespace service {

QString defaultServiceName() { return QStringLiteral("浪潮云会计"); }

PromotionSettings promotionSettings() {
    PromotionSettings s;
    s.serviceName = qEnvironmentVariable("ZHANGTAO_CLOUD_NAME").trimmed();
    if (s.serviceName.isEmpty()) s.serviceName = defaultServiceName();
    s.registrationAddress = qEnvironmentVariable("ZHANGTAO_CLOUD_REGISTER").trimmed();
    s.loginHost = qEnvironmentVariable("ZHANGTAO_CLOUD_LOGIN").trimmed();
    // Unset pictures are added as empty strings, so the list has three entries and index 0 stays
    // picture 1.
    for (int i = 1; i <= 3; ++i) s.pictures << qEnvironmentVariable(QStringLiteral("ZHANGTAO_CLOUD_PICTURE%1").arg(i).toLatin1().constData()).trimmed();
    const QString firm = qEnvironmentVariable("ZHANGTAO_FIRM_TEXT");
    // Trimming serves only this test; the lines keep their blanks. A blank setting leaves the list
    // empty.
    if (!firm.trimmed().isEmpty()) s.firmTexts = firm.split(QLatin1Char('|'));
    return s;
}

QString loginAddress(const PromotionSettings& s) {
    if (s.loginHost.isEmpty()) return QString();
    // Trailing slashes go because kLoginPath brings its own.
    QString base = s.loginHost;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + kLoginPath;
}

} // namespace service
