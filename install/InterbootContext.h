#pragma once
#include <string>

#include "platform/core/WString.h"

// The exit codes of the launched installers, kept under HKCU\InterbootContext while a
// reboot is pending so that the run after the reboot still sees them. The first result
// recorded under a name wins until the key is deleted.
class InterbootContext {
public:
    // Status values of the operations.
    static constexpr int kOk = 0;
    static constexpr int kNotFound = 1;
    static constexpr int kAlreadySet = 3;

    // Creating the store does not touch the registry.
    explicit InterbootContext(const char* keyName = "InterbootContext");

    // An empty name addresses the key's default value.
    int SetNumber(const WString& name, int value);
    int SetText(const WString& name, const std::string& text);
    int GetText(const WString& name, std::string& text) const;

    void SetDeleteAtEnd(bool remove) { deleteAtEnd_ = remove; }
    bool deleteAtEnd() const { return deleteAtEnd_; }
    // Deletes the key with everything in it; a key that does not exist is no failure.
    void DeleteKey();

private:
    std::string keyName_;
    bool deleteAtEnd_ = true;
};
