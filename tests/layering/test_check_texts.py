#!/usr/bin/env python3
"""The text check's rules on small pieces of code: what it finds and what it leaves."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_texts  # noqa: E402

FILE = "platform/x/TThing.cpp"

# Each piece of code, and whether the check finds a text in it.
CASES = [
    # The terminal.
    ('std::fprintf(stderr, "kaptor: cannot do this\\n");', True),
    ('std::fputs("kaptor: the display went away\\n", stderr);', True),
    ('std::cerr << "cannot read " << path << "\\n";', True),
    ('std::printf("usage line here\\n");', True),
    ('std::fprintf(stderr, "kaptor: %s\\n", text.c_str());', False),
    ('std::fprintf(file, "written into a file\\n");', False),
    # Exceptions: a user's problem, a programmer's error.
    ('throw TKaptorError("the compositor is gone");', True),
    ('throw TKaptorError(std::string(e.what()) + "\\nKaptor needs a compositor");', True),
    ('throw std::runtime_error("the link label cannot be made");', True),
    ('throw std::logic_error("no such control of the dialog");', False),
    ('throw std::invalid_argument("TPicture: negative size");', False),
    ('throw TKaptorError(TTextCatalog::Format(TTextId::X, {path}));', False),
    # Fields and lists that carry a text to be shown, and a failure's reason.
    ('FProblem = path + ": not owned by this user";', True),
    ('return {.Outcome = T::Failed, .Message = "the running Kaptor did not answer"};', True),
    ('means.Notes.push_back("this compositor offers no clipboard");', True),
    ('Fail(QStringLiteral("the desktop portal refused %1 (%2)").arg(m, e));', True),
    ('FProblem = path + ": " + std::strerror(errno);', False),
    ('if (FProblem == "the same words here") return;', False),
    ('return {.System = TDisplaySystem::X11, .Problem = {}};', False),
    # Windows and widgets.
    ('MessageBoxW(nullptr, L"Something went wrong", L"Kaptor", MB_OK);', True),
    ('SetWindowTextW(window, L"Save the settings");', True),
    ('label->setText(QStringLiteral("Save folder here"));', True),
    ('MessageBoxW(owner, text.c_str(), L"Kaptor", MB_OK);', False),
    # Literals elsewhere: protocol strings, names.
    ('const QString KService = QStringLiteral("org.freedesktop.portal.Desktop");', False),
    ('options.insert(QStringLiteral("handle_token"), token);', False),
    ('// std::fprintf(stderr, "a comment quotes a text");', False),
    # Japanese anywhere.
    ('const char* KName = "保存";', True),
]


class TCheckTextsTest(unittest.TestCase):
    def test_cases(self):
        for code, finds in CASES:
            with self.subTest(code=code):
                self.assertEqual(bool(check_texts.check(FILE, code)), finds)

    def test_finding_names_file_and_line(self):
        found = check_texts.check(FILE, 'int a;\nthrow TKaptorError("the compositor is gone");\n')
        self.assertEqual(found, [f'{FILE}:2: English "the compositor is gone"'])

    def test_allowed_literal_stays(self):
        name, value = next(iter(sorted(check_texts.ALLOWED)))
        code = f'throw TKaptorError("{value}");'
        self.assertEqual(check_texts.check(name, code), [])
        self.assertTrue(check_texts.check(FILE, code) or not check_texts.is_words(value))


if __name__ == "__main__":
    unittest.main()
