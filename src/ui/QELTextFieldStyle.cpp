#include "QELTextFieldStyle.h"

#include "FieldFrame.h"
#include "Theme.h"
#include "ThemeFollower.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr auto focusedLookProperty = "qelFocusedLook";

// QLineEdit keeps 2 pixels left and right and 1 above and below of its own.
constexpr int lineEditOwnHorizontal = 2;
constexpr int lineEditOwnVertical = 1;

QELTextFieldStyle* qelTextFieldStyleSharedStyle()
{
    static QELTextFieldStyle* style = [] {
        auto* created = new QELTextFieldStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

} // namespace

QLineEdit* QELTextFieldStyle::field(const QString& placeholder, const QString& name)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    apply(field);
    return field;
}

void QELTextFieldStyle::apply(QLineEdit* field, bool focused)
{
    field->setProperty(focusedLookProperty, focused);
    field->setStyle(qelTextFieldStyleSharedStyle());
    field->setFont(Theme::systemFont(13));
    field->setFrame(true);
    field->setTextMargins(horizontalInset - lineEditOwnHorizontal, verticalInset - lineEditOwnVertical,
                          horizontalInset - lineEditOwnHorizontal, verticalInset - lineEditOwnVertical);
    followAppearance(field, [field] {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        palette.setColor(QPalette::Base, Theme::surfaceWarm());
        palette.setColor(QPalette::Highlight, Theme::primary());
        palette.setColor(QPalette::HighlightedText, Qt::white);
        field->setPalette(palette);
    });
}

bool QELTextFieldStyle::isFocusedLook(const QWidget* field)
{
    return field && field->property(focusedLookProperty).toBool();
}

void QELTextFieldStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    if (element == PE_FrameLineEdit) {
        return;
    }
    if (element != PE_PanelLineEdit) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintFieldFrame(*painter, option->rect, cornerRadius, isFocusedLook(widget), Theme::surfaceWarm());
    painter->restore();
}

int QELTextFieldStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const
{
    if (metric == PM_DefaultFrameWidth && qobject_cast<const QLineEdit*>(widget)) {
        return 0;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize QELTextFieldStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& contentsSize, const QWidget* widget) const
{
    if (type == CT_LineEdit) {
        return contentsSize;
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

#include "moc_QELTextFieldStyle.cpp"
