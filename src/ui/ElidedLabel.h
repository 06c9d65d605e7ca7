#pragma once

#include <QLabel>

// A label of one line that ends its text with "…" where the text does not fit
// its width, instead of cutting it off mid-word (or leaves out its middle, for
// a path, with ElideMiddle). The whole text stays its accessible name. Its
// size hint asks for the whole text; it may be made as narrow as its layout
// needs.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text; what is shown is this text, shortened to the width.
    void setText(const QString& text);
    QString fullText() const { return m_full; }
    // Where the text is shortened; at its end unless set.
    void setElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_full;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
