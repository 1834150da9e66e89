// Translation of user-visible texts through gettext catalogs.
//
// The language is the one that the environment names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); the
// process's own locale is neither used nor changed.
#pragma once

#include <string>

// Forgets the catalogs added so far. Those added from now on are looked for as
// <directory>/<language>/LC_MESSAGES/<name>.mo; before any call, in the system's directory.
void TranslatorInitialize(const std::string& directory);

// Catalogs are searched in the order in which they were first added. A missing one is no error.
void TranslatorAddCatalog(const std::string& name);

// The translation, in UTF-8, or the text itself when no catalog has one.
std::string Translate(const std::string& text);

// Translates a text that holds one "%s" or "%d", and puts the value in its place. A translation is
// outside input and must not be handed to printf: whatever else it holds is kept as it stands.
std::string TranslateWith(const std::string& format, const std::string& value);
std::string TranslateWith(const std::string& format, int value);
