#pragma once

// Whether the password of a remember-me sign-in was left on its way to the
// keychain when the program ended (it quit or crashed before the keyring
// answered). Kept in the settings, without the password: the password itself
// goes nowhere but the keychain, so the next launch can only say that it was
// not kept.
namespace UnsavedPassword {

// The password is on its way to the keychain.
void saving();
// The keychain answered, or the password is no longer wanted.
void settled();
// A password was on its way when the program last ended.
bool wasLeft();

} // namespace UnsavedPassword
