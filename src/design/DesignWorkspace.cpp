#include "design/DesignWorkspace.h"

#include "invoices/HtmlTokens.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <utility>

using namespace Qt::StringLiterals;

std::optional<DesignWorkspace> DesignWorkspace::create(Route route)
{
    const QString prefix = route == Route::upload ? u"vornelo-invoice-"_s : u"vornelo-web-"_s;
    const QString name = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = QDir::temp().filePath(name);
    // The folder holds a customer's invoice or homepage: the user's alone.
    if (!QDir().mkpath(path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::nullopt;
    return DesignWorkspace(path);
}

DesignWorkspace::DesignWorkspace(QString path) : m_path(std::move(path)) {}

DesignWorkspace::DesignWorkspace(DesignWorkspace&& other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
{}

DesignWorkspace::~DesignWorkspace()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString DesignWorkspace::filePath(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

QString DesignWorkspace::outputPath() const
{
    return filePath(u"template.html"_s);
}

bool DesignWorkspace::write(const QString& name, const QByteArray& bytes) const
{
    QSaveFile file(filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QJsonObject DesignWorkspace::brandJson(const BrandDesign& design, Route route)
{
    QJsonObject brand{
        {u"company"_s, design.company},
        {u"address"_s, design.address},
        {u"email"_s, design.email},
        {u"website"_s, design.website},
        {u"phone"_s, design.phone},
        {u"kvk"_s, design.kvk},
        {u"btw"_s, design.btw},
        {u"iban"_s, design.iban},
        {u"bank_name"_s, design.bankName},
        {u"accent_hex"_s, design.accentHex},
    };
    if (route == Route::upload) {
        brand.insert(u"header_dark"_s, design.headerDark);
        brand.insert(u"footer"_s, design.footer);
    }
    return brand;
}

QString DesignWorkspace::siteText(const QString& rawHTML)
{
    using Kind = HtmlTokens::Token::Kind;
    QString text;
    HtmlTokens::Tokenizer tokens(rawHTML);
    // A script or style element, content and end tag included, is one blank.
    QString skippedElement;
    while (!tokens.atEnd()) {
        const HtmlTokens::Token token = tokens.next();
        if (!skippedElement.isEmpty()) {
            if (token.kind == Kind::rawText && !token.finished)
                skippedElement.clear();
            if (token.kind == Kind::endTag && token.name == skippedElement)
                skippedElement.clear();
            continue;
        }
        if (token.kind == Kind::text || token.kind == Kind::rawText) {
            text += QStringView(rawHTML).sliced(token.start, token.end - token.start);
            continue;
        }
        text += u' ';
        if (token.kind == Kind::startTag && (token.name == u"script"_s || token.name == u"style"_s))
            skippedElement = token.name;
    }
    return text;
}
