// The sample component (sample/sample.cpp), loaded as a host loads it.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/component.h"

inline std::string SamplePath() { return support::BuildPath("sample/lib/liblanprobe.so"); }

class Sample : public support::Component {
 public:
  explicit Sample(const support::Attributes& settings = {}) : Component(settings, SamplePath()) {}

  // Runs the test "scripted"; afterwards the events are those of this run.
  support::TestResult Play(const std::string& script, support::Attributes parameters = {}) {
    Device("card0");
    ClearEvents();
    parameters["script"] = script;
    return Run("card0", "scripted", parameters);
  }

  // The hooks that have been called, with blanks between.
  std::string Hooks() const {
    std::string hooks;
    for (const XmlObject& event : Events("diagEvent")) {
      if (event.GetAttributeValue("caption") != "Hook") continue;
      hooks += (hooks.empty() ? "" : " ") + event.GetAttributeValue("description");
    }
    return hooks;
  }

  // The other log entries and the progress events, a short line each.
  std::vector<std::string> Story() const {
    std::vector<std::string> lines;
    for (const XmlObject& event : Events()) {
      const std::string caption = event.GetAttributeValue("caption");
      if (event.GetTag() == "diagUpdate") {
        lines.push_back(event.GetAttributeValue("percentComplete") + "% " +
                        event.GetAttributeValue("currentState"));
      } else if (event.GetTag() == "diagEvent" && caption != "Hook") {
        lines.push_back(caption + ": " + event.GetAttributeValue("description"));
      }
    }
    return lines;
  }
};
