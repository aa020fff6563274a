// SPDX-License-Identifier: MIT
// driftcfg's flow: the title, then per node the file name and four answers, each line
// written as soon as it is answered, then the question about further nodes.
#include "config/config_main.h"

#include "config/config_screen.h"
#include "config/line_input.h"
#include "terminal/cp437.h"

namespace lintel {

// Box characters of code page 437.
#define TOP_LEFT "\xC9"
#define TOP_RIGHT "\xBB"
#define BOTTOM_LEFT "\xC8"
#define BOTTOM_RIGHT "\xBC"
#define VERTICAL "\xBA"
#define HORIZONTAL_40                                                                \
  "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD" \
  "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"

// These are macros, not constants, so that the compiler joins adjacent literals into one string.
// Every text between two VERTICAL bars has to be exactly 40 characters, the length of
// HORIZONTAL_40, or the right edge of the frame goes ragged.
#define TOP_BORDER TOP_LEFT HORIZONTAL_40 TOP_RIGHT
#define BOTTOM_BORDER BOTTOM_LEFT HORIZONTAL_40 BOTTOM_RIGHT
#define CREDIT_1 VERTICAL "   Written by the Driftletter authors   " VERTICAL
#define CREDIT_2 VERTICAL "      Free for every node and sysop     " VERTICAL
#define UTILITY_LINE VERTICAL "     -= Configuration Utility =-        " VERTICAL

// Defined outside the unnamed namespace: the extern declaration in the header gives these const
// arrays external linkage, so other sources can use them.
const char* const kTitleFrame[6] = {
    TOP_BORDER,   VERTICAL " DRIFTLETTER * VERSION 1.00 FOR SPITFIRE" VERTICAL,
    CREDIT_1,     CREDIT_2,
    UTILITY_LINE, BOTTOM_BORDER,
};
const char* const kClosingFrame[6] = {
    TOP_BORDER,   VERTICAL "Thank Your For Using Driftletter V 1.00!" VERTICAL,
    CREDIT_1,     CREDIT_2,
    UTILITY_LINE, BOTTOM_BORDER,
};

namespace {

constexpr const char* kDefaultFileName = "DRIFT10.CFG";

// How an answer is stored: a path as the bytes typed (Linux names the files with
// them), a text the door shows its callers in code page 437.
enum class Answer { kPath, kText };

// The four answers that become lines 1 to 4, with their example text.
struct Question {
  const char* example;  // shown at row 10, after "EXAMPLE:" / "EXAMPLE: "
  const char* label;
  const char* prompt;
  Answer kind;
};
// The order here is the order of the lines in the node file. The count of 4 is repeated in
// AskNode's loop and in ConfigMain's test for a complete file, so a new question means changing
// all three.
const Question kQuestions[4] = {
    {"SFDOORS.DAT", "EXAMPLE:", "ENTER DATA FILE TYPE FOR THIS NODE ? ", Answer::kPath},
    {"Quillon SUPPORT BBS", "EXAMPLE: ", "ENTER YOUR BBS NAME ? ", Answer::kText},
    {"MILO", "EXAMPLE: ", "ENTER THE SYSOP'S FIRST NAME ? ", Answer::kText},
    {"TREMAINE", "EXAMPLE: ", "ENTER THE SYSOP'S LAST NAME ? ", Answer::kText},
};

enum class Outcome { kAnotherNode, kFinished, kInputEnded };

class Session {
 public:
  Session(std::istream& in, std::ostream& out, const ConfigOptions& options)
      : screen_(out, options.screenControl), reader_(in), options_(options) {}

  ConfigScreen& Screen() { return screen_; }
  NodeFile& File() { return file_; }
  void ShowTitle();
  Outcome AskNode();
  Outcome AskAnotherNode();
  void ShowClosing();

 private:
  bool AskField(int row, const char* prompt, std::string& answer, Answer kind = Answer::kPath);
  void BlankRows(std::initializer_list<int> rows) {
    for (int row : rows) screen_.BlankRow(row);
  }

  ConfigScreen screen_;
  AnswerReader reader_;
  // Held by reference, so the caller's options must outlive the session.
  const ConfigOptions& options_;
  NodeFile file_;
};

void Session::ShowTitle() {
  // Colour goes first because Clear fills the screen with the current one; the frame's blue is
  // chosen only afterwards and stays behind the frame.
  screen_.SetColour(7, 0);
  screen_.Clear();
  screen_.SetColour(15, 1);
  for (int i = 0; i < 6; ++i) {
    screen_.Locate(2 + i, 1);
    screen_.PrintLine(kTitleFrame[i]);
  }
}

// One answer at its prompt; a refused line brings "Redo from start" two rows below and
// the prompt again. False when the input has ended.
bool Session::AskField(int row, const char* prompt, std::string& answer, Answer kind) {
  bool refused = false;
  for (;;) {
    screen_.Locate(row, 1);
    screen_.Prompt(prompt);
    std::string line;
    if (!reader_.ReadLine(line)) return false;
    // Converted before parsing, so the field handed back is already code page 437. The flag given
    // to AnswerTaken makes the echo turn it back into UTF-8.
    if (kind == Answer::kText) line = Utf8TextToCp437(line);
    screen_.AnswerTaken(line, options_.echoAnswers, kind == Answer::kText);
    if (std::optional<std::string> field = ParseInputField(line)) {
      // Only a refusal leaves a message to wipe; for the file name at row 11 it stands at row 13.
      if (refused) screen_.BlankRow(row + 2);
      answer = *field;
      return true;
    }
    refused = true;
    screen_.BlankRow(row + 2);
    screen_.Locate(row + 2, 1);
    screen_.PrintLine("Redo from start");
  }
}

Outcome Session::AskNode() {
  screen_.SetColour(15, 0);
  BlankRows({9, 10, 11, 15});
  screen_.Locate(9, 1);
  screen_.PrintLine("DEFAULT = DRIFT10.CFG");
  std::string name;
  if (!AskField(11, "Enter data file name [ENTER=DEFAULT] ? ", name)) return Outcome::kInputEnded;
  // Substituted before Create, so the file and the "Saving" line below both use the default name.
  if (name.empty()) name = kDefaultFileName;
  file_.Create(name, ResolveNodeFileName(name, options_.baseDirectory, options_.environment));
  for (int i = 0; i < 4; ++i) {
    const Question& question = kQuestions[i];
    // Blanks what the previous step left: for the first question the default hint (row 9) and the
    // name prompt (row 11), later the last prompt (row 9) and its example (row 10).
    BlankRows({9, i == 0 ? 11 : 10});
    screen_.Locate(10, 1);
    screen_.PrintLine(question.label);
    screen_.SetColour(13, 0);
    // Column 10 suits both labels in plain output: "EXAMPLE:" ends before column 9 and gets one
    // space of padding, "EXAMPLE: " ends before column 10 and gets none.
    screen_.Locate(10, 10);
    screen_.PrintLine(question.example);
    screen_.SetColour(15, 0);
    std::string answer;
    if (!AskField(9, question.prompt, answer, question.kind)) return Outcome::kInputEnded;
    // Written at once, so when input ends at the third question the file already holds two lines.
    file_.WriteLine(answer);
  }
  BlankRows({9, 10, 9, 10});
  screen_.Locate(11, 1);
  // Plain output gets an empty line from this; on a terminal only the cursor moves.
  screen_.PrintLine("");
  screen_.SetColour(3, 0);
  screen_.Locate(15, 10);
  screen_.PrintLine("Saving Your Configuration File as ", name);
  return AskAnotherNode();
}

// Accepts a single Y or N in either case; anything else, "yes" included, asks again. The node's
// file is still open on entry. Y closes it here, while N and the end of input leave that to
// ConfigMain.
Outcome Session::AskAnotherNode() {
  for (;;) {
    screen_.Locate(13, 1);
    screen_.PrintLine("[Y/N] ");
    screen_.SetColour(15, 0);
    screen_.Locate(9, 1);
    screen_.PrintLine("Would you like to create a configurations file(s) For Other Nodes?");
    std::string answer;
    if (!AskField(10, "(For more information see DRIFT.DOC) ", answer)) return Outcome::kInputEnded;
    if (answer == "Y" || answer == "y") {
      file_.Close();
      return Outcome::kAnotherNode;
    }
    if (answer == "N" || answer == "n") return Outcome::kFinished;
    screen_.SetColour(5, 0);
    screen_.Locate(11, 10);
    screen_.PrintLine("ANSWER MUST BE [ Y OR N ]");
  }
}

void Session::ShowClosing() {
  screen_.Clear();
  // Set after Clear, so only the frame gets the bright red background: PC colours 15 on 12 become
  // ANSI 97 and 101.
  screen_.SetColour(15, 12);
  for (int i = 0; i < 6; ++i) {
    screen_.Locate(2 + i, 1);
    screen_.PrintLine(kClosingFrame[i]);
  }
  screen_.SetColour(15, 0);
  screen_.PrintLine("");
  screen_.SetColour(7, 0);
}

}  // namespace

int ConfigMain(std::istream& in, std::ostream& out, std::ostream& err, const ConfigOptions& options) {
  // Declared outside the try block because the handler still needs its screen to reset the
  // terminal.
  Session session(in, out, options);
  try {
    session.ShowTitle();
    Outcome outcome;
    do {
      outcome = session.AskNode();
    } while (outcome == Outcome::kAnotherNode);
    if (outcome == Outcome::kFinished) {
      // Closed before the closing frame is drawn, so a failure to close goes to the handler
      // instead of following a thank-you.
      session.File().Close();
      session.ShowClosing();
      session.Screen().Finish(false);
      return kExitDone;
    }
    // Input ended: what was answered stays; a file short of its four lines is reported.
    NodeFile& file = session.File();
    // No open file counts as complete, as when input ends at the name question after a Y closed
    // the previous node's file. So does an open file with all four lines, when input ends at the
    // Y/N question. Both this and the line count are read before Close.
    bool complete = !file.IsOpen() || file.LinesWritten() == 4;
    int linesWritten = file.LinesWritten();
    file.Close();
    session.Screen().Finish(true);
    if (complete) return kExitDone;
    // Reported after Finish, so on a terminal the message appears below the questions in default
    // colours.
    err << "driftcfg: input ended before \"" << ShowableText(file.ShownName())
        << "\" was complete: " << linesWritten << " of 4 lines written\n";
    return kExitInputEnded;
  } catch (const NodeFileError& failure) {
    session.Screen().Finish(true);
    err << "driftcfg: " << failure.what() << "\n";
    return kExitFileError;
  }
}

}  // namespace lintel
