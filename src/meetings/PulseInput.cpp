#include "meetings/PulseInput.h"

#include "meetings/WavAudio.h"
#include "text/TranscriptionTexts.h"

#include <QCoreApplication>

#include <functional>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

using namespace Qt::StringLiterals;

namespace {

// How long the server may take to connect, and again to start the recording,
// before it counts as gone (the client library itself waits half a minute).
constexpr pa_usec_t pulseAnswerLimit = 3 * PA_USEC_PER_SEC;
// About a quarter of a second per buffer, as the other inputs deliver.
constexpr uint32_t pulseFragmentBytes = 4096 * sizeof(std::int16_t);
// Audio waiting for a busy main thread beyond ten seconds is dropped.
constexpr qsizetype pulseMostWaitingBytes = qsizetype(10) * recognitionRate * qsizetype(sizeof(std::int16_t));

// The server converts the source to the recogniser's layout.
QAudioFormat pulseStreamFormat()
{
    QAudioFormat format;
    format.setSampleRate(recognitionRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

class PulseLoopLock
{
public:
    explicit PulseLoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~PulseLoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    PulseLoopLock(const PulseLoopLock&) = delete;
    PulseLoopLock& operator=(const PulseLoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// What the server answers about its defaults: the default output (or its
// monitor) and the default input.
struct PulseNameAnswer
{
    pa_threaded_mainloop* loop;
    bool done = false;
    QByteArray name{};
    QByteArray sourceName{};
};

struct PulseTimeUp
{
    pa_threaded_mainloop* loop;
    bool up = false;
};

void wakePulseWaiter(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

void onPulseDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* timeUp = static_cast<PulseTimeUp*>(userdata);
    timeUp->up = true;
    wakePulseWaiter(timeUp->loop);
}

void onPulseServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* answer = static_cast<PulseNameAnswer*>(userdata);
    if (info && info->default_sink_name)
        answer->name = info->default_sink_name;
    if (info && info->default_source_name)
        answer->sourceName = info->default_source_name;
    answer->done = true;
    wakePulseWaiter(answer->loop);
}

void onPulseSinkInfo(pa_context*, const pa_sink_info* info, int last, void* userdata)
{
    auto* answer = static_cast<PulseNameAnswer*>(userdata);
    if (last == 0) {
        if (info && info->monitor_source_name)
            answer->name = info->monitor_source_name;
        return;
    }
    answer->done = true;
    wakePulseWaiter(answer->loop);
}

} // namespace

// The client library's loop, its connection to the server and the record
// stream. Every call into them but the loop's own is made with the loop locked.
struct PulseInput::Server
{
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    PulseInput* input = nullptr;
    // When the answers waited for now count as never coming.
    pa_usec_t deadline = 0;
    // Whether a recording runs, whose end the input reports as a loss.
    bool recording = false;

    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    ~Server()
    {
        if (!loop)
            return;
        {
            const PulseLoopLock lock(loop);
            endStream();
            if (context) {
                pa_context_set_state_callback(context, nullptr, nullptr);
                pa_context_disconnect(context);
                pa_context_unref(context);
            }
        }
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    // Waits until `answered` holds or the deadline has passed; false then.
    bool await(const std::function<bool()>& answered)
    {
        PulseTimeUp timeUp{loop};
        pa_time_event* timer = pa_context_rttime_new(context, deadline, &onPulseDeadline, &timeUp);
        if (!timer)
            return false;
        while (!answered() && !timeUp.up)
            pa_threaded_mainloop_wait(loop);
        pa_threaded_mainloop_get_api(loop)->time_free(timer);
        return answered();
    }

    // Waits for the answer of `operation`; one that comes too late is never delivered.
    bool ask(pa_operation* operation, const PulseNameAnswer& answer)
    {
        if (!operation)
            return false;
        const bool answered = await([&answer] { return answer.done; });
        if (!answered)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return answered;
    }

    // The default input, unless it is a monitor (what the computer plays is
    // never the microphone); empty when there is none.
    QByteArray defaultMicrophone()
    {
        PulseNameAnswer server{loop};
        if (!ask(pa_context_get_server_info(context, &onPulseServerInfo, &server), server) ||
            server.sourceName.endsWith(".monitor"))
            return {};
        return server.sourceName;
    }

    // The monitor source of the default output; empty when there is none.
    QByteArray defaultMonitor()
    {
        PulseNameAnswer output{loop};
        if (!ask(pa_context_get_server_info(context, &onPulseServerInfo, &output), output) ||
            output.name.isEmpty())
            return {};
        PulseNameAnswer monitor{loop};
        if (!ask(pa_context_get_sink_info_by_name(context, output.name.constData(), &onPulseSinkInfo,
                                                  &monitor),
                 monitor))
            return {};
        return monitor.name;
    }

    bool record(const QByteArray& source)
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(recognitionRate), 1};
        stream = pa_stream_new(context, "Meeting recorder", &spec, nullptr);
        if (!stream)
            return false;
        pa_stream_set_state_callback(stream, &Server::onStreamState, this);
        pa_stream_set_read_callback(stream, &Server::onReadable, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = pulseFragmentBytes;
        if (pa_stream_connect_record(stream, source.constData(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            endStream();
            return false;
        }
        const auto settled = [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        };
        if (!await(settled) || pa_stream_get_state(stream) != PA_STREAM_READY) {
            endStream();
            return false;
        }
        recording = true;
        return true;
    }

    void endStream()
    {
        recording = false;
        if (!stream)
            return;
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    // On the loop's thread, with the loop locked: a change of the
    // connection's state or the stream's. A recording that can go on no more
    // (the server went away, the source was removed) is reported once.
    static void onContextState(pa_context* context, void* userdata)
    {
        auto* server = static_cast<Server*>(userdata);
        wakePulseWaiter(server->loop);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            server->reportLoss();
    }

    static void onStreamState(pa_stream* stream, void* userdata)
    {
        auto* server = static_cast<Server*>(userdata);
        wakePulseWaiter(server->loop);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            server->reportLoss();
    }

    void reportLoss()
    {
        if (!recording)
            return;
        recording = false;
        input->handLoss();
    }

    // On the loop's thread, with the loop locked.
    static void onReadable(pa_stream* stream, size_t, void* userdata)
    {
        auto* server = static_cast<Server*>(userdata);
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole in the stream is silence of its length.
            server->input->hand(data ? QByteArray(static_cast<const char*>(data), qsizetype(bytes))
                                     : QByteArray(qsizetype(bytes), '\0'));
            pa_stream_drop(stream);
        }
    }
};

std::unique_ptr<PulseInput> PulseInput::connected(Source source)
{
    auto server = std::make_unique<Server>();
    server->loop = pa_threaded_mainloop_new();
    if (!server->loop)
        return nullptr;
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    server->context = pa_context_new(pa_threaded_mainloop_get_api(server->loop),
                                     name.isEmpty() ? "Vornelo" : name.constData());
    if (!server->context || pa_threaded_mainloop_start(server->loop) < 0)
        return nullptr;
    {
        const PulseLoopLock lock(server->loop);
        server->deadline = pa_rtclock_now() + pulseAnswerLimit;
        pa_context_set_state_callback(server->context, &Server::onContextState, server.get());
        if (pa_context_connect(server->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return nullptr;
        pa_context* context = server->context;
        const auto settled = [context] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        };
        if (!server->await(settled) || pa_context_get_state(context) != PA_CONTEXT_READY)
            return nullptr;
    }
    return std::unique_ptr<PulseInput>(new PulseInput(source, std::move(server)));
}

PulseInput::PulseInput(Source source, std::unique_ptr<Server> server)
    : m_source(source), m_server(std::move(server))
{
    m_server->input = this;
}

PulseInput::~PulseInput()
{
    stop();
    // The loop's thread ends here, before anything it handed on could reach a half-destroyed input.
    m_server.reset();
}

bool PulseInput::start(QString& error)
{
    if (m_running)
        return true;
    const PulseLoopLock lock(m_server->loop);
    m_server->deadline = pa_rtclock_now() + pulseAnswerLimit;
    const bool microphone = m_source == Source::microphone;
    const QByteArray device = microphone ? m_server->defaultMicrophone() : m_server->defaultMonitor();
    if (device.isEmpty()) {
        error = transcriptionText(microphone ? u"noMicrophone"_s : u"noSystemAudio"_s);
        return false;
    }
    if (!m_server->record(device)) {
        error = transcriptionText(u"deviceFailed"_s);
        return false;
    }
    m_running = true;
    return true;
}

void PulseInput::stop()
{
    m_running = false;
    const PulseLoopLock lock(m_server->loop);
    m_server->endStream();
}

void PulseInput::hand(QByteArray pcm)
{
    const qsizetype size = pcm.size();
    if (m_waitingBytes.load() + size > pulseMostWaitingBytes)
        return;
    m_waitingBytes += size;
    QMetaObject::invokeMethod(
        this,
        [this, pcm = std::move(pcm)] {
            m_waitingBytes -= pcm.size();
            if (m_running)
                emit captured(pcm, pulseStreamFormat());
        },
        Qt::QueuedConnection);
}

void PulseInput::handLoss()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_running)
                return;
            m_running = false;
            emit lost();
        },
        Qt::QueuedConnection);
}

#include "moc_PulseInput.cpp"
