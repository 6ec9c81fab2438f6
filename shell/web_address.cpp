/*
 * Turns a stored text into an http or https address, or an empty, invalid one for any other scheme
 * or shape.
 */
#include "shell/web_address.h"

#include <QRegularExpression>

QUrl WebAddressUrl(const QString &text)
{
    const QString address = text.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    static const QRegularExpression bareHost(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+(:[0-9]+)?([/?#].*)?$"));
    QUrl url;
    const QRegularExpressionMatch match = scheme.match(address);
    if (match.hasMatch() && !bareHost.match(address).hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return QUrl();
        url = QUrl(address);
    } else if (bareHost.match(address).hasMatch()) {
        url = QUrl(QStringLiteral("http://") + address);
    }
    // A scheme-only text such as "http:" has no host and is refused here.
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}
