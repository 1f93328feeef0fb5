/*
 * Builds a form's components from a text description. Read sets a Parser over the text, and the
 * Parser pulls tokens from its Lexer one ahead, so no text is scanned twice. ReadBody and
 * ReadChild call each other down the nested blocks, making components through the registered
 * factories and setting properties as they are met. Loaded waits until the whole text has parsed.
 * Syntax faults are thrown with their line, and Read adds which window class was being read.
 */
#include "TWindowReader.h"

#include <QFile>
#include <cctype>
#include <vector>

#include "EReadError.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TOpenDialog.h"
#include "TPanel.h"
#include "TProgressBar.h"
#include "TSpeedButton.h"
#include "TStaticText.h"
#include "TTimer.h"

namespace {

template <class T>
TWindowReader::Factory Make() {
  return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

struct Token {
  enum class Kind { End, Name, Number, String, Punct };
  Kind kind = Kind::End;
  // Holds a name, a mark or a string's contents without quotes and escapes; a Number leaves it
  // empty and fills number instead.
  std::string text;
  std::int64_t number = 0;
  int line = 0;
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  Token Next() {
    SkipSpace();
    Token t;
    // Taken after the skipping, so it is the line the token itself starts on.
    t.line = line_;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = Token::Kind::Name;
      // Dots belong to the name, so Font.Style arrives as one token and reaches SetProperty whole.
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                     text_[pos_] == '_' || text_[pos_] == '.')) {
        t.text += text_[pos_++];
      }
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      t.kind = Token::Kind::Number;
      std::size_t used = 0;
      try {
        // Base 10 keeps a leading zero from meaning octal. The longest 64-bit value has 20
        // characters with its sign, so a 24-character slice holds it without copying the rest of
        // the text. For "403" followed by a newline, used becomes 3. A lone '-' or a value out of
        // range throws.
        t.number = std::stoll(text_.substr(pos_, 24), &used, 10);
      } catch (const std::exception&) {
        Fail(line_, "bad number");
      }
      pos_ += used;
    } else if (c == '"') {
      t.kind = Token::Kind::String;
      ++pos_;
      for (;;) {
        // A string must close on the line it opens on, so a forgotten quote is reported there and
        // doesn't swallow the lines below.
        if (pos_ >= text_.size() || text_[pos_] == '\n') Fail(t.line, "unterminated text");
        char ch = text_[pos_++];
        if (ch == '"') break;
        if (ch == '\\') {
          if (pos_ >= text_.size()) Fail(t.line, "unterminated text");
          ch = text_[pos_++];
          if (ch != '"' && ch != '\\') Fail(t.line, "unknown escape");
        }
        t.text += ch;
      }
    } else if (c == '{' || c == '}' || c == '=' || c == ':' || c == '[' || c == ']' || c == ',') {
      t.kind = Token::Kind::Punct;
      t.text = std::string(1, c);
      ++pos_;
    } else {
      Fail(line_, std::string("unexpected character '") + c + "'");
    }
    return t;
  }

  [[noreturn]] static void Fail(int line, const std::string& what) { throw EReadError(line, what); }

 private:
  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Tested before isspace, which also accepts a newline and would leave it uncounted. A '#'
      // comment stops short of its newline for the same reason.
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else {
        break;
      }
    }
  }

  // Refers to the caller's string, which must outlive the lexer.
  const std::string& text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  Parser(TForm& form, const std::string& text,
         const std::map<std::string, TWindowReader::Factory>& registry)
      : form_(form), lexer_(text), registry_(registry) {
    Advance();
  }

  void ReadRoot(std::string_view className) {
    const Token name = Expect(Token::Kind::Name, "a component name");
    Expect(":");
    const Token cls = Expect(Token::Kind::Name, "a class name");
    // Checked before the form is touched, so a description of another class changes nothing.
    if (cls.text != className) {
      Lexer::Fail(cls.line,
                  "the description is of " + cls.text + ", not " + std::string(className));
    }
    form_.SetName(name.text);
    Expect("{");
    ReadBody(form_);
    if (current_.kind != Token::Kind::End) Lexer::Fail(current_.line, "text after the end");
    // Creation order puts a container before the components inside it; the form comes last.
    for (TComponent* c : created_) c->Loaded();
    form_.Loaded();
  }

 private:
  // Entered with the '{' already consumed; consumes the matching '}' itself. The mark after a name
  // decides the case: ':' opens a child, otherwise '=' must follow.
  void ReadBody(TComponent& component) {
    while (!IsPunct("}")) {
      if (current_.kind == Token::Kind::End) Lexer::Fail(current_.line, "missing '}'");
      const Token name = Expect(Token::Kind::Name, "a property or component name");
      if (IsPunct(":")) {
        Advance();
        ReadChild(component, name);
      } else {
        Expect("=");
        ReadProperty(component, name);
      }
    }
    Advance();
  }

  void ReadChild(TComponent& container, const Token& name) {
    const Token cls = Expect(Token::Kind::Name, "a class name");
    auto factory = registry_.find(cls.text);
    if (factory == registry_.end()) Lexer::Fail(cls.line, "unknown class " + cls.text);
    // Names are unique across the whole form, whatever block they stand in, because the form owns
    // every component created here.
    if (form_.FindComponent(name.text) != nullptr) {
      Lexer::Fail(name.line, "a second component named " + name.text);
    }
    TComponent* child = factory->second(&form_);
    child->SetName(name.text);
    created_.push_back(child);
    // A component that is no TControl gets no parent, so it may stand in any block.
    if (auto* control = dynamic_cast<TControl*>(child)) {
      auto* parent = dynamic_cast<TWinControl*>(&container);
      if (parent == nullptr) Lexer::Fail(name.line, name.text + " needs a windowed parent");
      control->SetParent(parent);
    }
    Expect("{");
    ReadBody(*child);
  }

  void ReadProperty(TComponent& component, const Token& name) {
    // Kept from the name, since a set may run over several lines and leave the current token
    // further down.
    const int line = name.line;
    // The prefix alone marks an event, so a plain property can't have a name starting with "On".
    if (name.text.rfind("On", 0) == 0) {
      const Token handler = Expect(Token::Kind::Name, "a handler name");
      TNotifyEvent notify = form_.FindNotifyHandler(handler.text);
      TMouseEvent mouse = form_.FindMouseHandler(handler.text);
      if (!notify && !mouse) Lexer::Fail(line, "no handler " + handler.text);
      auto* control = dynamic_cast<TControl*>(&component);
      // The handler's name may match either signature. The notify form is offered first, and the
      // mouse form is tried if the component refuses it.
      const bool bound =
          (notify && component.SetNotifyEvent(name.text, std::move(notify))) ||
          (mouse && control != nullptr && control->SetMouseEvent(name.text, std::move(mouse)));
      if (!bound) NoEvent(component, name);
      return;
    }
    TPropValue value = ReadValue();
    try {
      if (!component.SetProperty(name.text, value)) {
        // Thrown inside the try, so the first handler passes it on unchanged; the second gives a
        // line and a property name to errors the component raises about the value.
        Lexer::Fail(line, component.Name() + " has no property " + name.text);
      }
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      Lexer::Fail(line, component.Name() + "." + name.text + ": " + e.Message());
    }
  }

  [[noreturn]] static void NoEvent(const TComponent& component, const Token& name) {
    Lexer::Fail(name.line, component.Name() + " has no event " + name.text + " of that kind");
  }

  TPropValue ReadValue() {
    TPropValue v;
    switch (current_.kind) {
      case Token::Kind::Number:
        v.kind = TPropValue::Kind::Number;
        v.number = current_.number;
        break;
      case Token::Kind::String:
        v.kind = TPropValue::Kind::String;
        v.text = current_.text;
        break;
      case Token::Kind::Name:
        v.kind = TPropValue::Kind::Ident;
        v.text = current_.text;
        break;
      case Token::Kind::Punct:
        if (current_.text != "[") Lexer::Fail(current_.line, "a value is missing");
        v.kind = TPropValue::Kind::Set;
        Advance();
        // Commas are optional here, and [] gives an empty set. The loop stops on the ']', which
        // the shared Advance below consumes.
        while (!IsPunct("]")) {
          v.items.push_back(Expect(Token::Kind::Name, "a set member").text);
          if (IsPunct(",")) Advance();
        }
        break;
      case Token::Kind::End:
        Lexer::Fail(current_.line, "a value is missing");
    }
    Advance();
    return v;
  }

  bool IsPunct(const char* p) const {
    // The kind is compared too, as a quoted "}" has the same text as the mark.
    return current_.kind == Token::Kind::Punct && current_.text == p;
  }
  void Advance() { current_ = lexer_.Next(); }
  Token Expect(Token::Kind kind, const char* what) {
    if (current_.kind != kind) Lexer::Fail(current_.line, std::string(what) + " is missing");
    // Copied because Advance overwrites current_.
    Token t = current_;
    Advance();
    return t;
  }
  void Expect(const char* punct) {
    if (!IsPunct(punct)) Lexer::Fail(current_.line, std::string("'") + punct + "' is missing");
    Advance();
  }

  TForm& form_;
  Lexer lexer_;
  const std::map<std::string, TWindowReader::Factory>& registry_;
  Token current_;
  std::vector<TComponent*> created_;
};

}  // namespace

std::map<std::string, TWindowReader::Factory>& TWindowReader::Registry() {
  // Built on the first call, so a class can be registered even while other static objects are
  // still being initialized.
  static std::map<std::string, Factory> registry = {
      {"TPanel", Make<TPanel>()},
      {"TStaticText", Make<TStaticText>()},
      {"TProgressBar", Make<TProgressBar>()},
      {"TSpeedButton", Make<TSpeedButton>()},
      {"TImage", Make<TImage>()},
      {"TLabel", Make<TLabel>()},
      {"TTimer", Make<TTimer>()},
      {"TOpenDialog", Make<TOpenDialog>()},
  };
  return registry;
}

void TWindowReader::RegisterClass(const std::string& name, Factory factory) {
  // Registering a known name replaces its factory, built-in classes included. It must happen
  // before a description using the class is read.
  Registry()[name] = std::move(factory);
}

void TWindowReader::ReadFile(TForm& form, std::string_view className, const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw Exception("The window description of " + std::string(className) +
                    " could not be found (" + file.errorString().toStdString() + ")");
  }
  // Opened without text translation, so a carriage return before a newline stays in the bytes and
  // the lexer skips it as space.
  const QByteArray bytes = file.readAll();
  Read(form, className, bytes.toStdString());
}

void TWindowReader::Read(TForm& form, std::string_view className, const std::string& text) {
  const std::string what =
      "The window description of " + std::string(className) + " could not be read";
  try {
    // Constructed inside the try because the constructor already reads the first token and can
    // fail. Nothing is undone on an error: the form keeps the components and properties read so
    // far.
    Parser(form, text, Registry()).ReadRoot(className);
  } catch (const EReadError& e) {
    throw EReadError(what, e);
  } catch (const Exception& e) {
    // A component failed to finish loading: the fault is in no one line.
    throw Exception(what + ": " + e.Message());
  }
}
