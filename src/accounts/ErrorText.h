#pragma once

#include <QString>

#include <exception>

// The text of a failure as the user may read it: the description of the
// backend client's errors, the message of a JSON fault, else what() of the error.
QString errorText(const std::exception_ptr& error);
