#pragma once

#include "design/BrandDesign.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The folder in which the AI designer works: a new folder in the temporary
// directory, readable by the user alone, holding the source picture, its text
// and brand.json, in which the agent writes template.html. It is removed when
// the object goes.
class DesignWorkspace
{
public:
    enum class Route { upload, website };

    // A new folder "vornelo-invoice-<UUID>" or "vornelo-web-<UUID>"; none
    // when it cannot be made.
    static std::optional<DesignWorkspace> create(Route route);

    DesignWorkspace(DesignWorkspace&& other) noexcept;
    DesignWorkspace& operator=(DesignWorkspace&&) = delete;
    DesignWorkspace(const DesignWorkspace&) = delete;
    DesignWorkspace& operator=(const DesignWorkspace&) = delete;
    ~DesignWorkspace();

    QString path() const { return m_path; }
    QString filePath(const QString& name) const;
    // Where the agent writes: template.html in the folder.
    QString outputPath() const;

    // Writes the file whole; false when it could not be written.
    bool write(const QString& name, const QByteArray& bytes) const;

    // The brand fields the designer reads: 12 keys on the upload route
    // ("header_dark" as a JSON boolean and "footer" included), 10 on the
    // website route; empty texts are written as empty texts.
    static QJsonObject brandJson(const BrandDesign& design, Route route);

    // The site text of a homepage: scripts, styles and tags each replaced by a blank.
    static QString siteText(const QString& rawHTML);

private:
    explicit DesignWorkspace(QString path);

    QString m_path;
};
