// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which client library runs a connection string, chosen by its Provider attribute. One table
// says everything about a provider: the names that pick it, the backend it makes, and how the
// error texts list it.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "query/backend.h"
#include "query/connection_string.h"

namespace vintrel {

// A Provider value that picks a provider, compared without regard to case once a version
// suffix such as ".1" is dropped. `numbered`: the name may be followed by digits that belong
// to it (SQLNCLI11).
struct ProviderName {
  std::string_view name;
  bool numbered = false;
};

struct Provider {
  std::string_view family;  // e.g. "SQL Server", what a user would call it
  std::span<const ProviderName> names;
  // Attributes that pick this provider when the string has no Provider (ODBC's DSN=, Driver=).
  std::span<const std::string_view> withoutProvider;
  std::string_view listNote;  // after the names in the list of the error texts
  std::unique_ptr<Backend> (*make)();
};

// A provider of Windows that this system cannot run, and what to install or use instead.
struct UnreachableProvider {
  ProviderName name;
  std::string_view database;  // what the provider reaches, as the message says it
  std::string_view instead;
};

// Every such provider that a catalogue written on Windows is known to name.
std::span<const UnreachableProvider> UnreachableProviders();

// Every provider this system runs, in the order the texts list them.
std::span<const Provider> Providers();

// The provider that runs `cs`: by its Provider attribute, or by the attributes a provider
// accepts in its place when there is none.
Status ChooseProvider(const ConnectionString& cs, const Provider*& out);

// The providers this system runs, for error texts.
std::string SupportedProviders();

}  // namespace vintrel
