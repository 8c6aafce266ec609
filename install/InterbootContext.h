#pragma once
#include <string>
#include <vector>

#include "platform/core/WString.h"

class ChainerConfig;

// The exit codes of the launched installers, kept under HKCU\InterbootContext while a
// reboot is pending so that the run after the reboot still sees them. The first result
// recorded under a name wins until the value is removed. Several runs (other packages, or a
// chainer started as a prerequisite of this one) may share the key, so a run removes only
// its own values.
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

    // Values already present under the RetValPropName of one of the configuration's
    // prerequisites (this package's own, recorded by its run before the restart) become this
    // run's to remove at its end.
    void ClaimEarlierResults(const ChainerConfig& config);

    void SetDeleteAtEnd(bool remove) { deleteAtEnd_ = remove; }
    bool deleteAtEnd() const { return deleteAtEnd_; }
    // The end of a run without a pending reboot: removes the values this run wrote or claimed,
    // then the key if nothing else is left in it. What other runs recorded stays.
    void RemoveOwnResults();
    // Deletes the key with everything in it; a key that does not exist is no failure.
    void DeleteKey();

private:
    std::string keyName_;
    bool deleteAtEnd_ = true;
    std::vector<WString> ownNames_;  // "" for the default value; a name may repeat
};
