#pragma once
// The settings of the promotion pages: the outside cloud-accounting service they advertise
// (its name, registration address, login host, the pictures of the three-picture page) and
// the accounting firm's page texts. Read from the environment as the site addresses are;
// all but the name are empty by default, and an empty address makes its link say so.

#include <QString>
#include <QStringList>

namespace service {

struct PromotionSettings {
    QString serviceName;          // ZHANGTAO_CLOUD_NAME; default "浪潮云会计"
    QString registrationAddress;  // ZHANGTAO_CLOUD_REGISTER: the free registration page
    QString loginHost;            // ZHANGTAO_CLOUD_LOGIN: the host the login path is taken from
    QStringList pictures;         // ZHANGTAO_CLOUD_PICTURE1 … 3: image files for Image1-Image3
    QStringList firmTexts;        // ZHANGTAO_FIRM_TEXT: the firm page's lines, separated by "|"
};

QString defaultServiceName();
PromotionSettings promotionSettings();

// The login page of the service: its host with the fixed path; empty without a host.
inline const QString kLoginPath = QStringLiteral("/login/login.html");
QString loginAddress(const PromotionSettings& s);

// The slide deck about the service on the maker's download server.
inline const QString kProductSlides = QStringLiteral("/zadudevu01.pptx");

} // namespace service
