#pragma once

#include "records/InvoiceTemplate.h"

#include <QWidget>

class QLabel;
class TemplateThumbnail;

namespace DesignWidgets {
class Dot;
}

// The style in use: a small sample invoice in it beside the label row (accent
// dot and "HUIDIGE STIJL · " with the route that made it), the name it shows
// and a hint to pick a route below. The hub's card is a little larger and
// also shows the style's footer; the sheet's card leaves the footer out.
class CurrentStyleCard : public QWidget
{
    Q_OBJECT

public:
    enum class Host { hub, sheet };

    explicit CurrentStyleCard(Host host, QWidget* parent = nullptr);

    void setTemplate(const InvoiceTemplate& invoiceTemplate);

    QLabel* routeLabel() const { return m_route; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* footerLabel() const { return m_footer; }
    QColor accent() const;
    TemplateThumbnail* thumbnail() const { return m_thumbnail; }

    // "PDF UPLOAD" or "WEBSITE SCAN", by the route that made the template.
    static QString routeText(const InvoiceTemplate& invoiceTemplate);
    // The style's accent when it parses as a colour, else the primary colour.
    static QColor accentOf(const InvoiceTemplate& invoiceTemplate);
    // The style's company when the style has one (even empty), else the template's name.
    static QString displayName(const InvoiceTemplate& invoiceTemplate);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Host m_host;
    TemplateThumbnail* m_thumbnail;
    DesignWidgets::Dot* m_dot;
    QLabel* m_route;
    QLabel* m_name;
    QLabel* m_footer;
};
