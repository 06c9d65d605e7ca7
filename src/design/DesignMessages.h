#pragma once

#include <QString>

// The texts that the design logic hands to the design panes, in the Dutch
// and English the design screens are written in.
namespace DesignMessages {

// "Je hebt het maximum van 5 templates bereikt. Verwijder er een voordat je
// een nieuwe genereert." (a scan) and its variants of the two saves.
QString scanLimit();
QString uploadSaveLimit();
QString websiteSaveLimit();

QString invalidAddress(); // "Ongeldig adres"
// "Fetch mislukt: " and why.
QString fetchFailed(const QString& reason);
QString pageTooLarge(qint64 maxBytes);
QString pageCut();
QString tooManyRedirects();
QString redirectRefused(const QString& scheme);
QString localRedirectRefused(const QString& host);
QString fetchTimedOut(double seconds);

QString noPdfData(); // "Geen PDF data."
QString claudeFailed(const QString& description);
QString generationFailed(const QString& description);
QString workspaceNotMade();
QString workspaceNotWritten(const QString& file);

// Why the check refused a template.
QString templateEmpty();
QString templateTooLarge(qsizetype kilobytes);
QString templateNoGrid();
QString templateStillUnsafe();

// A save whose row exists but whose designed style was not written.
QString styleNotSaved();

} // namespace DesignMessages
