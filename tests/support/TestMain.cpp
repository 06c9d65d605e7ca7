// The main of every test program: runs the registered test class its first argument names,
// with the rest of the arguments, or lists the classes and fails.
#include "support/TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

namespace {

std::map<std::string_view, TestMain::Run>& registeredTests()
{
    static std::map<std::string_view, TestMain::Run> tests;
    return tests;
}

} // namespace

TestMain::Registration::Registration(const char* name, Run run)
{
    if (!registeredTests().emplace(name, run).second) {
        std::fprintf(stderr, "test class %s is registered twice\n", name);
        std::abort();
    }
}

int main(int argc, char** argv)
{
    const auto& tests = registeredTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "Usage: %s <test class> [QTest options and functions]\nTest classes:\n",
                     argv[0]);
        for (const auto& [name, run] : tests)
            std::fprintf(stderr, "  %.*s\n", int(name.size()), name.data());
        return 2;
    }
    // The test sees the arguments after its name, as a program of its own would.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc + 1);
    return test->second(argc - 1, arguments.data());
}
