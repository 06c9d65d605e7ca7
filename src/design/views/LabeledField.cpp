/*
 * Pairs a small caption with a text input in a rounded box, either one line or several. The choice
 * is made at construction and creates exactly one of the two editors; the other pointer stays
 * null, and the remaining methods use that to find the right one. Typing is reported through one
 * signal, whichever editor is in use, while setting the text from code stays silent.
 */
#include "design/views/LabeledField.h"

#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The warm rounded box behind the input, outlined in the divider colour.
class FieldBox : public QWidget
{
public:
    explicit FieldBox(QWidget* parent) : QWidget(parent) { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, Theme::surfaceWarm());
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(shape);
    }
};

// The transparent base lets the box's warm fill show through the editor. Starting from the input's
// current palette leaves its other colour roles as they were.
void styleInput(QWidget* input)
{
    input->setFont(Theme::systemFont(12));
    followAppearance(input, [input] {
        QPalette palette = input->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        input->setPalette(palette);
    });
}

} // namespace

LabeledField::LabeledField(const QString& caption, bool multiline, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    m_caption = new QLabel(caption, this);
    m_caption->setTextFormat(Qt::PlainText);
    applyTextStyle(m_caption, Theme::systemFont(10), Theme::textMuted);
    column->addWidget(m_caption);

    auto* box = new FieldBox(this);
    auto* inner = new QVBoxLayout(box);
    if (multiline) {
        inner->setContentsMargins(6, 6, 6, 6);
        m_multi = new QPlainTextEdit(box);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setMinimumHeight(50 - 12);
        // Fixes both the minimum and the maximum height, so longer text scrolls inside the editor
        // instead of stretching the form.
        m_multi->setFixedHeight(64);
        // Tab moves on to the next field here instead of inserting a tab character.
        m_multi->setTabChangesFocus(true);
        styleInput(m_multi);
        // textChanged also fires when code sets the text, which is why setText() has to block
        // signals. The textEdited signal used for the single line reports user edits only.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { emit edited(m_multi->toPlainText()); });
    } else {
        inner->setContentsMargins(10, 8, 10, 8);
        m_line = new QLineEdit(box);
        m_line->setFrame(false);
        styleInput(m_line);
        connect(m_line, &QLineEdit::textEdited, this, &LabeledField::edited);
    }
    // input() needs one of the editors to exist, so the shared steps come after the branch.
    input()->setAccessibleName(caption);
    inner->addWidget(input());
    column->addWidget(box);
    // Focus given to the field goes straight to its editor.
    setFocusProxy(input());
}

QString LabeledField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void LabeledField::setText(const QString& text)
{
    // Equal text is left alone, because setting it again would move the cursor and drop the undo
    // history. The qualified call is needed since the parameter hides the method's name.
    if (LabeledField::text() == text)
        return;
    // Holds back `edited` for the rest of the call, so a caller that writes a value back in
    // response to it causes no loop.
    const QSignalBlocker quiet(this);
    if (m_line) {
        m_line->setText(text);
    } else {
        const QSignalBlocker quietEditor(m_multi);
        m_multi->setPlainText(text);
    }
}

QString LabeledField::caption() const
{
    return m_caption->text();
}

QWidget* LabeledField::input() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_multi;
}

#include "moc_LabeledField.cpp"
