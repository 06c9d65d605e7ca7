#include "shell/AboutFacts.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"

using namespace Qt::StringLiterals;

namespace AboutFacts {

namespace {

QString shown(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? *value : u"?"_s;
}

std::optional<QString> builtValue(const char* value)
{
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

QString versionText(const QString& lang, const std::optional<QString>& version,
                    const std::optional<QString>& build)
{
    return Loc::text(u"common.version"_s, lang) + u' ' + shown(version) + u" ("_s + shown(build) + u')';
}

std::optional<QString> programVersion()
{
    return builtValue(VORNELO_VERSION);
}

std::optional<QString> programBuild()
{
    return builtValue(VORNELO_BUILD_NUMBER);
}

QString hotkeyText(GlobalHotkey::Status status, const QString& lang)
{
    switch (status) {
    case GlobalHotkey::Status::registered:
        return ::hotkeyText(u"hotkeyOn"_s, lang);
    case GlobalHotkey::Status::waylandSession:
        return ::hotkeyText(u"hotkeyWayland"_s, lang);
    case GlobalHotkey::Status::refused:
        return ::hotkeyText(u"hotkeyRefused"_s, lang);
    case GlobalHotkey::Status::noX11Display:
    case GlobalHotkey::Status::notRegistered:
        break;
    }
    return ::hotkeyText(u"hotkeyOff"_s, lang);
}

QUrl siteUrl()
{
    return QUrl(u"https://vornelo.app"_s);
}

} // namespace AboutFacts
