#include "design/DesignMessages.h"

#include "design/BrandDesign.h"

using namespace Qt::StringLiterals;

namespace DesignMessages {

namespace {

QString limitMessage(const QString& ending)
{
    return u"Je hebt het maximum van "_s + QString::number(BrandDesignRules::templateMaximum) +
           u" templates bereikt. "_s + ending;
}

} // namespace

QString scanLimit()
{
    return limitMessage(u"Verwijder er een voordat je een nieuwe genereert."_s);
}

QString uploadSaveLimit()
{
    return limitMessage(u"Verwijder er een voordat je een nieuwe opslaat."_s);
}

QString websiteSaveLimit()
{
    return limitMessage(u"Verwijder er een via het overzicht voordat je een nieuwe opslaat."_s);
}

QString invalidAddress()
{
    return u"Ongeldig adres"_s;
}

QString localRedirectRefused(const QString& host)
{
    return u"doorverwijzing naar een intern adres (%1) geweigerd"_s.arg(host);
}

QString fetchFailed(const QString& reason)
{
    return u"Fetch mislukt: "_s + reason;
}

QString pageTooLarge(qint64 maxBytes)
{
    constexpr qint64 megabyte = 1024 * 1024;
    if (maxBytes % megabyte == 0)
        return u"de pagina is groter dan %1 MB"_s.arg(maxBytes / megabyte);
    return u"de pagina is groter dan %1 KB"_s.arg(maxBytes / 1024);
}

QString pageCut()
{
    return u"de verbinding werd verbroken voordat de hele pagina binnen was"_s;
}

QString tooManyRedirects()
{
    return u"te veel doorverwijzingen"_s;
}

QString redirectRefused(const QString& scheme)
{
    return u"doorverwijzing naar een \"%1\"-adres geweigerd"_s.arg(scheme);
}

QString fetchTimedOut(double seconds)
{
    return u"geen antwoord binnen %1 s"_s.arg(QString::number(seconds, 'g', 3));
}

QString noPdfData()
{
    return u"Geen PDF data."_s;
}

QString claudeFailed(const QString& description)
{
    return u"Claude: "_s + description + u". De preset blijft actief."_s;
}

QString generationFailed(const QString& description)
{
    return u"AI generatie mislukte: "_s + description;
}

QString workspaceNotMade()
{
    return u"de werkmap voor het ontwerp kon niet worden gemaakt"_s;
}

QString workspaceNotWritten(const QString& file)
{
    return u"%1 kon niet worden geschreven"_s.arg(file);
}

QString templateEmpty()
{
    return u"het ontwerp is leeg"_s;
}

QString templateTooLarge(qsizetype kilobytes)
{
    return u"het ontwerp is groter dan %1 KB"_s.arg(kilobytes);
}

QString templateNoGrid()
{
    return u"het ontwerp heeft geen style- of body-element, dus past het niet op het A4-raster"_s;
}

QString templateStillUnsafe()
{
    return u"het ontwerp bevat scripts of externe bronnen die niet veilig te verwijderen zijn"_s;
}

QString styleNotSaved()
{
    return u"Het sjabloon is aangemaakt, maar de vormgeving kon niet worden bewaard. Probeer opnieuw te "
           u"bewaren."_s;
}

} // namespace DesignMessages
