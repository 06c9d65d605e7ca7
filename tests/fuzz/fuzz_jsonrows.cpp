#include "backend/JsonBody.h"
#include "records/Client.h"
#include "records/Invoice.h"
#include "records/Profile.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "records/Trip.h"

#include <cstddef>
#include <cstdint>

// An answer of the backend read as rows of each kind of record; a row that
// does not fit its record is refused with Json::DecodeError.
namespace {

template <typename Record>
void readRows(const QByteArray& text)
{
    try {
        JsonBody::decode<QList<Record>>(text);
    } catch (const Json::DecodeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    readRows<TaskItem>(text);
    readRows<Project>(text);
    readRows<TimeEntry>(text);
    readRows<Invoice>(text);
    readRows<Client>(text);
    readRows<Profile>(text);
    readRows<Trip>(text);
    return 0;
}
