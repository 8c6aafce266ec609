#pragma once
#include <string>

namespace test {

// A file of the signing fixtures (tests/fixtures/signed), such as L"signed-a.exe".
std::wstring SignedFixture(const std::wstring& name);
// A pin the fixtures' script computed with openssl: L"a1.key" gives the "sha256:" pin of
// publisher A's first key, L"ca.cert" the "cert:" pin of the test CA's certificate; empty when
// the name is not listed.
std::wstring FixturePin(const std::wstring& name);

}  // namespace test
