#pragma once

#include "records/JsonFields.h"

#include <tuple>

// The columns of an invoice line that the body of a new line writes too.
template <typename Record>
constexpr auto invoiceLineContentFields()
{
    return std::tuple(Json::field("invoice_id", &Record::invoice_id),
                      Json::field("task_id", &Record::task_id), Json::field("title", &Record::title),
                      Json::field("description", &Record::description),
                      Json::field("quantity", &Record::quantity), Json::field("unit", &Record::unit),
                      Json::field("unit_price", &Record::unit_price), Json::field("amount", &Record::amount),
                      Json::field("order_index", &Record::order_index));
}
