#pragma once
#include <string>
#include <vector>

// One certificate carried in a file's Authenticode signature, with the two pins that name it.
struct SignatureCertificate {
    std::string subject;         // its common name, UTF-8; empty when it has none
    std::string publicKeyPin;    // "sha256:" and the SHA-256 of its SubjectPublicKeyInfo
    std::string certificatePin;  // "cert:" and the SHA-256 of the whole certificate
};

// The certificates of the first Authenticode signature in a PE file's bytes, in the order the
// signature lists them. False with a reason when the file is no PE file, has no signature or
// one that cannot be read.
bool ReadSignatureCertificates(const std::string& fileBytes, std::vector<SignatureCertificate>& certificates,
                               std::string& reason);

// The "--pins" command: the pins of every certificate in the file's signature.
int PrintSignaturePins(const std::string& path, std::string& out, std::string& err);
