#pragma once

class AppStore;
class AuthStore;
class TimerStore;

// The shared objects every part of the task inspector reads and acts through.
struct InspectorContext
{
    AppStore& store;
    AuthStore& auth;
    TimerStore& timer;
};
