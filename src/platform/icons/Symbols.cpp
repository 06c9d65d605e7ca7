#include "Symbols.h"

#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>

static void initSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace {

Q_LOGGING_CATEGORY(lcSymbols, "com.ostrivagen.vornelo.symbols")

// System-symbol name to icon file under the resource prefix /symbols.
const std::map<QString, QString>& registry()
{
    static const std::map<QString, QString> files = [] {
        initSymbolResources();
        return std::map<QString, QString>{
            {QStringLiteral("arrow.clockwise"), QStringLiteral("adwaita/view-refresh-symbolic.svg")},
            {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("adwaita/view-refresh-symbolic.svg")},
            {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("vornelo/arrow-down-circle-fill.svg")},
            {QStringLiteral("arrow.down.doc"), QStringLiteral("adwaita/document-save-symbolic.svg")},
            {QStringLiteral("arrow.triangle.2.circlepath"),
             QStringLiteral("adwaita/emblem-synchronizing-symbolic.svg")},
            {QStringLiteral("arrow.right.circle.fill"),
             QStringLiteral("vornelo/arrow-right-circle-fill.svg")},
            {QStringLiteral("arrow.up.arrow.down"),
             QStringLiteral("adwaita/view-sort-descending-symbolic.svg")},
            {QStringLiteral("arrow.up.forward.app"), QStringLiteral("adwaita/send-to-symbolic.svg")},
            {QStringLiteral("arrow.up.right.square"), QStringLiteral("vornelo/arrow-up-right-square.svg")},
            {QStringLiteral("arrow.up.right.square.fill"),
             QStringLiteral("vornelo/arrow-up-right-square-fill.svg")},
            {QStringLiteral("arrow.uturn.left"), QStringLiteral("adwaita/edit-undo-symbolic.svg")},
            {QStringLiteral("backward.frame.fill"), QStringLiteral("vornelo/backward-frame-fill.svg")},
            {QStringLiteral("brain"), QStringLiteral("vornelo/brain.svg")},
            {QStringLiteral("bubble.left.and.bubble.right"),
             QStringLiteral("adwaita/chat-message-new-symbolic.svg")},
            {QStringLiteral("building.2"), QStringLiteral("vornelo/building.svg")},
            {QStringLiteral("building.2.fill"), QStringLiteral("vornelo/building-fill.svg")},
            {QStringLiteral("bolt.circle.fill"), QStringLiteral("adwaita/thunderbolt-symbolic.svg")},
            {QStringLiteral("calendar"), QStringLiteral("adwaita/x-office-calendar-symbolic.svg")},
            {QStringLiteral("calendar.badge.clock"),
             QStringLiteral("adwaita/x-office-calendar-symbolic.svg")},
            {QStringLiteral("calendar.badge.plus"), QStringLiteral("adwaita/appointment-new-symbolic.svg")},
            {QStringLiteral("car"), QStringLiteral("vornelo/car-fill.svg")},
            {QStringLiteral("car.fill"), QStringLiteral("vornelo/car-fill.svg")},
            {QStringLiteral("chart.bar.fill"), QStringLiteral("vornelo/chart-bar-fill.svg")},
            {QStringLiteral("bicycle"), QStringLiteral("vornelo/bicycle.svg")},
            {QStringLiteral("figure.walk"), QStringLiteral("vornelo/figure-walk.svg")},
            {QStringLiteral("bus.fill"), QStringLiteral("vornelo/bus-fill.svg")},
            {QStringLiteral("location.north.fill"), QStringLiteral("vornelo/location-north-fill.svg")},
            {QStringLiteral("map"), QStringLiteral("vornelo/map.svg")},
            {QStringLiteral("square.and.arrow.down"), QStringLiteral("vornelo/square-and-arrow-down.svg")},
            {QStringLiteral("mappin.and.ellipse"), QStringLiteral("vornelo/mappin-and-ellipse.svg")},
            {QStringLiteral("chart.pie.fill"), QStringLiteral("vornelo/chart-pie-fill.svg")},
            {QStringLiteral("checkmark"), QStringLiteral("adwaita/object-select-symbolic.svg")},
            {QStringLiteral("checkmark.circle.fill"), QStringLiteral("adwaita/emblem-default-symbolic.svg")},
            {QStringLiteral("checkmark.seal.fill"), QStringLiteral("adwaita/emblem-default-symbolic.svg")},
            {QStringLiteral("clock.arrow.circlepath"),
             QStringLiteral("adwaita/document-open-recent-symbolic.svg")},
            {QStringLiteral("checkmark.square.fill"),
             QStringLiteral("adwaita/checkbox-checked-symbolic.svg")},
            {QStringLiteral("chevron.backward"), QStringLiteral("adwaita/go-previous-symbolic.svg")},
            {QStringLiteral("chevron.down"), QStringLiteral("adwaita/go-down-symbolic.svg")},
            {QStringLiteral("chevron.left"), QStringLiteral("adwaita/go-previous-symbolic.svg")},
            {QStringLiteral("chevron.right"), QStringLiteral("adwaita/go-next-symbolic.svg")},
            {QStringLiteral("chevron.up"), QStringLiteral("adwaita/go-up-symbolic.svg")},
            {QStringLiteral("chevron.up.chevron.down"),
             QStringLiteral("vornelo/chevron-up-chevron-down.svg")},
            {QStringLiteral("circle"), QStringLiteral("vornelo/circle.svg")},
            {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("vornelo/circle-lefthalf-filled.svg")},
            {QStringLiteral("clock"), QStringLiteral("adwaita/preferences-system-time-symbolic.svg")},
            {QStringLiteral("clock.fill"), QStringLiteral("adwaita/preferences-system-time-symbolic.svg")},
            {QStringLiteral("command"),
             QStringLiteral("adwaita/preferences-desktop-keyboard-shortcuts-symbolic.svg")},
            {QStringLiteral("doc.append.fill"), QStringLiteral("adwaita/x-office-document-symbolic.svg")},
            {QStringLiteral("doc.badge.plus"), QStringLiteral("adwaita/document-new-symbolic.svg")},
            {QStringLiteral("doc.on.doc"), QStringLiteral("adwaita/edit-copy-symbolic.svg")},
            {QStringLiteral("doc.richtext"), QStringLiteral("adwaita/x-office-document-symbolic.svg")},
            {QStringLiteral("doc.text"), QStringLiteral("adwaita/text-x-generic-symbolic.svg")},
            {QStringLiteral("doc.text.fill"), QStringLiteral("adwaita/x-office-document-symbolic.svg")},
            {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("adwaita/edit-find-symbolic.svg")},
            {QStringLiteral("ellipsis"), QStringLiteral("adwaita/view-more-horizontal-symbolic.svg")},
            {QStringLiteral("ellipsis.circle"), QStringLiteral("vornelo/ellipsis-circle.svg")},
            {QStringLiteral("envelope"), QStringLiteral("adwaita/mail-unread-symbolic.svg")},
            {QStringLiteral("exclamationmark.triangle.fill"),
             QStringLiteral("adwaita/dialog-warning-symbolic.svg")},
            {QStringLiteral("folder"), QStringLiteral("adwaita/folder-symbolic.svg")},
            {QStringLiteral("folder.fill"), QStringLiteral("adwaita/folder-symbolic.svg")},
            {QStringLiteral("forward.frame.fill"), QStringLiteral("vornelo/forward-frame-fill.svg")},
            {QStringLiteral("gearshape"), QStringLiteral("adwaita/emblem-system-symbolic.svg")},
            {QStringLiteral("key.fill"), QStringLiteral("adwaita/dialog-password-symbolic.svg")},
            {QStringLiteral("lightbulb.fill"), QStringLiteral("adwaita/star-new-symbolic.svg")},
            {QStringLiteral("line.3.horizontal"), QStringLiteral("adwaita/list-drag-handle-symbolic.svg")},
            {QStringLiteral("line.3.horizontal.decrease.circle"),
             QStringLiteral("vornelo/filter-circle.svg")},
            {QStringLiteral("link"), QStringLiteral("vornelo/link.svg")},
            {QStringLiteral("list.bullet.rectangle"), QStringLiteral("vornelo/list-bullet-rectangle.svg")},
            {QStringLiteral("lock.fill"), QStringLiteral("adwaita/changes-prevent-symbolic.svg")},
            {QStringLiteral("lock.shield"), QStringLiteral("adwaita/security-high-symbolic.svg")},
            {QStringLiteral("magnifyingglass"), QStringLiteral("vornelo/magnifyingglass.svg")},
            {QStringLiteral("mappin"), QStringLiteral("adwaita/mark-location-symbolic.svg")},
            {QStringLiteral("mic.fill"), QStringLiteral("adwaita/audio-input-microphone-symbolic.svg")},
            {QStringLiteral("minus.square.fill"), QStringLiteral("adwaita/checkbox-mixed-symbolic.svg")},
            {QStringLiteral("moon.fill"), QStringLiteral("vornelo/moon-fill.svg")},
            {QStringLiteral("paperplane.fill"), QStringLiteral("adwaita/mail-send-symbolic.svg")},
            {QStringLiteral("pause.fill"), QStringLiteral("vornelo/pause-fill.svg")},
            {QStringLiteral("pencil"), QStringLiteral("adwaita/document-edit-symbolic.svg")},
            {QStringLiteral("person.2.fill"), QStringLiteral("adwaita/system-users-symbolic.svg")},
            {QStringLiteral("person.3"), QStringLiteral("adwaita/system-users-symbolic.svg")},
            {QStringLiteral("person.3.fill"), QStringLiteral("adwaita/system-users-symbolic.svg")},
            {QStringLiteral("person.badge.plus"), QStringLiteral("adwaita/contact-new-symbolic.svg")},
            {QStringLiteral("person.crop.circle"), QStringLiteral("vornelo/person-crop-circle.svg")},
            {QStringLiteral("person.crop.circle.badge.checkmark"),
             QStringLiteral("adwaita/contact-new-symbolic.svg")},
            {QStringLiteral("play.circle"), QStringLiteral("vornelo/play-circle.svg")},
            {QStringLiteral("play.circle.fill"), QStringLiteral("vornelo/play-circle-fill.svg")},
            {QStringLiteral("play.fill"), QStringLiteral("vornelo/play-fill.svg")},
            {QStringLiteral("plus"), QStringLiteral("vornelo/plus.svg")},
            {QStringLiteral("plus.circle"), QStringLiteral("adwaita/list-add-symbolic.svg")},
            {QStringLiteral("plus.circle.fill"), QStringLiteral("vornelo/plus-circle-fill.svg")},
            {QStringLiteral("plus.forwardslash.minus"), QStringLiteral("vornelo/plus-slash-minus.svg")},
            {QStringLiteral("rectangle.on.rectangle.angled"),
             QStringLiteral("vornelo/rectangle-on-rectangle-angled.svg")},
            {QStringLiteral("rectangle.portrait.and.arrow.right"),
             QStringLiteral("adwaita/system-log-out-symbolic.svg")},
            {QStringLiteral("rectangle.stack.badge.plus"), QStringLiteral("adwaita/tab-new-symbolic.svg")},
            {QStringLiteral("rectangle.stack.fill"), QStringLiteral("vornelo/rectangle-stack-fill.svg")},
            {QStringLiteral("slider.horizontal.3"),
             QStringLiteral("adwaita/view-more-horizontal-symbolic.svg")},
            {QStringLiteral("sparkles"), QStringLiteral("adwaita/star-new-symbolic.svg")},
            {QStringLiteral("square"), QStringLiteral("vornelo/square.svg")},
            {QStringLiteral("square.and.pencil"), QStringLiteral("adwaita/document-edit-symbolic.svg")},
            {QStringLiteral("stethoscope"), QStringLiteral("vornelo/stethoscope.svg")},
            {QStringLiteral("stop.circle.fill"), QStringLiteral("vornelo/stop-circle-fill.svg")},
            {QStringLiteral("stop.fill"), QStringLiteral("vornelo/stop-fill.svg")},
            {QStringLiteral("stopwatch"), QStringLiteral("vornelo/stopwatch.svg")},
            {QStringLiteral("sun.max.fill"), QStringLiteral("vornelo/sun-max-fill.svg")},
            {QStringLiteral("tag"), QStringLiteral("vornelo/tag.svg")},
            {QStringLiteral("tag.fill"), QStringLiteral("vornelo/tag-fill.svg")},
            {QStringLiteral("text.bubble.fill"), QStringLiteral("adwaita/chat-message-new-symbolic.svg")},
            {QStringLiteral("trash"), QStringLiteral("adwaita/user-trash-symbolic.svg")},
            {QStringLiteral("tray"), QStringLiteral("vornelo/tray.svg")},
            {QStringLiteral("tray.and.arrow.down"), QStringLiteral("adwaita/document-save-symbolic.svg")},
            {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("vornelo/tray.svg")},
            {QStringLiteral("tray.full"), QStringLiteral("vornelo/tray.svg")},
            {QStringLiteral("wand.and.rays"), QStringLiteral("vornelo/sparkles.svg")},
            {QStringLiteral("waveform"), QStringLiteral("adwaita/audio-input-microphone-symbolic.svg")},
            {QStringLiteral("waveform.badge.mic"),
             QStringLiteral("adwaita/audio-input-microphone-symbolic.svg")},
            {QStringLiteral("waveform.path.ecg.rectangle"), QStringLiteral("vornelo/chart-pie-fill.svg")},
            {QStringLiteral("wifi.exclamationmark"),
             QStringLiteral("adwaita/network-wireless-offline-symbolic.svg")},
            {QStringLiteral("xmark"), QStringLiteral("adwaita/window-close-symbolic.svg")},
            {QStringLiteral("xmark.circle.fill"), QStringLiteral("vornelo/xmark-circle-fill.svg")},
        };
    }();
    return files;
}

QSvgRenderer* renderer(const QString& name)
{
    static QHash<QString, QSvgRenderer*> renderers;
    if (auto found = renderers.constFind(name); found != renderers.constEnd()) {
        return found.value();
    }
    const QString path = Symbols::resourcePath(name);
    if (path.isEmpty()) {
        qCWarning(lcSymbols) << "no icon for the symbol" << name;
        return nullptr;
    }
    auto* svg = new QSvgRenderer(path);
    if (!svg->isValid()) {
        qCWarning(lcSymbols) << "the icon of the symbol" << name << "is not a valid SVG";
        delete svg;
        svg = nullptr;
    }
    renderers.insert(name, svg);
    return svg;
}

// A symbol's icon, drawn at a size when that size is first asked for and
// kept: a button or menu asks for one or two sizes, so drawing every size
// up front would hold pictures that are never shown.
class SymbolIconEngine final : public QIconEngine
{
public:
    SymbolIconEngine(SymbolName name, const QColor& color) : m_name(name), m_color(color) {}

    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }
    bool isNull() override { return false; }

    // Symbols are square: the largest square within the size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        const Drawn key{side, mode, state};
        if (const auto kept = m_drawn.constFind(key); kept != m_drawn.constEnd())
            return kept.value();
        QPixmap drawn = QPixmap::fromImage(Symbols::image(m_name, side, m_color));
        // The other modes (disabled, selected) are derived as for any icon.
        if (mode != QIcon::Normal || state != QIcon::Off)
            drawn = QIcon(drawn).pixmap(QSize(side, side), 1.0, mode, state);
        m_drawn.insert(key, drawn);
        return drawn;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn =
            pixmap(QSize(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio))),
                   mode, state);
        if (drawn.isNull())
            return;
        drawn.setDevicePixelRatio(ratio);
        const QSizeF shown = drawn.deviceIndependentSize();
        painter->drawPixmap(QRectF(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                                           rect.y() + (rect.height() - shown.height()) / 2),
                                   shown),
                            drawn, QRectF(drawn.rect()));
    }

private:
    struct Drawn
    {
        int side;
        QIcon::Mode mode;
        QIcon::State state;

        bool operator==(const Drawn&) const = default;
        friend size_t qHash(const Drawn& drawn, size_t seed = 0)
        {
            return qHashMulti(seed, drawn.side, int(drawn.mode), int(drawn.state));
        }
    };

    SymbolName m_name;
    QColor m_color;
    QHash<Drawn, QPixmap> m_drawn;
};

} // namespace

namespace Symbols {

QStringList names()
{
    QStringList all;
    for (const auto& entry : registry()) {
        all.append(entry.first);
    }
    return all;
}

bool contains(const QString& name)
{
    return registry().count(name) == 1;
}

QString resourcePath(const QString& name)
{
    const auto found = registry().find(name);
    return found == registry().end() ? QString() : QStringLiteral(":/symbols/") + found->second;
}

QImage image(SymbolName name, int pixels, const QColor& color)
{
    QSvgRenderer* svg = renderer(name.toString());
    if (!svg || pixels <= 0) {
        return {};
    }
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF shape = svg->viewBoxF().size();
    shape.scale(pixels, pixels, Qt::KeepAspectRatio);
    svg->render(&painter,
                QRectF(QPointF((pixels - shape.width()) / 2, (pixels - shape.height()) / 2), shape));
    // Keep the drawn shape's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(canvas.rect(), color);
    return canvas;
}

QPixmap pixmap(SymbolName name, int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap result = QPixmap::fromImage(image(name, int(std::lround(size * devicePixelRatio)), color));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(SymbolName name, const QColor& color)
{
    if (!renderer(name.toString()))
        return {};
    return QIcon(new SymbolIconEngine(name, color));
}

void paint(QPainter& painter, SymbolName name, const QRectF& box, const QColor& color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal side = std::min(box.width(), box.height());
    const QImage drawn = image(name, int(std::lround(side * ratio)), color);
    if (drawn.isNull()) {
        return;
    }
    const QRectF target(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.drawImage(target, drawn);
}

} // namespace Symbols
