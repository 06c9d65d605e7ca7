/*
 * Looks up each feature's texts in that feature's own tables through lookUpText; composerText also
 * fills brace placeholders, while the others return the text as the lookup gives it.
 */
#include "ui/text/FeatureTexts.h"

#include "ui/text/TextFill.h"

QString composerText(const QString& key, const QString& lang, const QHash<QString, QString>& values)
{
    return TextFill::braces(lookUpText(composerLocales(), key, lang), values);
}

QString consentText(const QString& key, const QString& lang)
{
    return lookUpText(consentLocales(), key, lang);
}

QString mac3aText(const QString& key, const QString& lang)
{
    return lookUpText(mac3aLocales(), key, lang);
}

QString mac3bText(const QString& key, const QString& lang)
{
    return lookUpText(mac3bLocales(), key, lang);
}
