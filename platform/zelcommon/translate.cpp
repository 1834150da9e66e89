// Translation through the C library's gettext.
#include "platform/zelcommon/translate.h"

#include <libintl.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

struct Translator {
  std::mutex mutex;
  std::string directory;
  std::vector<std::string> catalogs;
  // Null when the environment names a locale that the machine does not have.
  std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> locale{nullptr, freelocale};
  // The same captions are asked for again and again. A look-up depends on the catalogs, the locale
  // and LANGUAGE, which gettext reads at each call: the results hold only while all three stay.
  std::unordered_map<std::string, std::string> translations;
  std::string language;
};

Translator translator;

// Puts the calling thread, and no other, into a locale for a while.
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t locale) : previous_(uselocale(locale)) {}
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;
  ~ThreadLocale() { uselocale(previous_); }

 private:
  locale_t previous_;
};

std::string FillIn(std::string text, std::string_view placeholder, const std::string& value) {
  const size_t place = text.find(placeholder);
  if (place != std::string::npos) text.replace(place, placeholder.size(), value);
  return text;
}

}  // namespace

void TranslatorInitialize(const std::string& directory) {
  const std::lock_guard lock(translator.mutex);
  translator.directory = directory;
  translator.catalogs.clear();
  translator.translations.clear();
}

void TranslatorAddCatalog(const std::string& name) {
  const std::lock_guard lock(translator.mutex);
  if (std::ranges::count(translator.catalogs, name) > 0) return;

  if (translator.catalogs.empty()) translator.locale.reset(newlocale(LC_MESSAGES_MASK, "", nullptr));
  if (!translator.directory.empty()) bindtextdomain(name.c_str(), translator.directory.c_str());
  bind_textdomain_codeset(name.c_str(), "UTF-8");
  translator.catalogs.push_back(name);
  translator.translations.clear();
}

std::string Translate(const std::string& text) {
  const std::lock_guard lock(translator.mutex);
  // The "translation" of the empty text would be a catalog's header.
  if (text.empty() || !translator.locale) return text;

  const char* language = std::getenv("LANGUAGE");
  if (translator.language != (language ? language : "")) {
    translator.language = language ? language : "";
    translator.translations.clear();
  }
  const auto known = translator.translations.find(text);
  if (known != translator.translations.end()) return known->second;

  std::string translated = text;
  const ThreadLocale userLocale(translator.locale.get());
  for (const std::string& catalog : translator.catalogs) {
    const char* translation = dgettext(catalog.c_str(), text.c_str());
    if (translation != text.c_str()) {
      translated = translation;
      break;
    }
  }
  translator.translations.emplace(text, translated);
  return translated;
}

std::string TranslateWith(const std::string& format, const std::string& value) {
  return FillIn(Translate(format), "%s", value);
}

std::string TranslateWith(const std::string& format, int value) {
  return FillIn(Translate(format), "%d", std::to_string(value));
}
