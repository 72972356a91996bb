// The catalog of the texts the user sees, and the choice of their language.
#include "TTextCatalog.h"

#include "TLanguageChoice.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using enum TTextId;

// Whether the text holds a character of the Japanese scripts (kana, kanji, full-width and
// half-width forms, CJK punctuation): all of them are three bytes in UTF-8 from E3 to EF.
bool HasJapanese(const std::string& text)
{
    // Testing single bytes is enough because the later bytes of a UTF-8 character lie between 80
    // and BF and can't be taken for a first byte. For example "ｷ" is EF BD B7 and is found at its
    // EF, while "é" is C3 A9 and is passed over.
    for (const char c : text) {
        // Where char is signed, the byte E3 reads as -29 and would never reach 0xE3. Without the
        // cast the function would then answer false for every text.
        const auto byte = static_cast<unsigned char>(c);
        // The range takes in everything from U+3000 to U+FFFF, so it also holds for Korean. Signs
        // below it, such as "※" with its first byte E2, don't count by themselves.
        if (byte >= 0xE3 && byte <= 0xEF)
            return true;
    }
    // An empty text ends here too, so the function can't stand in for a check that a text is there
    // at all.
    return false;
}

// The numbered marks a text uses; a language may put them in another order.
std::set<char> Marks(const std::string& text)
{
    // A set, so a mark used twice counts once. A hint that names its command three times as %1
    // gives just {1}, and the other language is free to repeat it a different number of times.
    std::set<char> marks;
    // Written as at + 1 < size() because size() - 1 would wrap round to a huge number for an empty
    // text. It also keeps the look at the next character inside the text when a "%" stands at the
    // very end.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        // One digit from 1 to 9 makes a mark, so "%10" reads as mark 1 followed by a 0. Windows
        // variables in the help, such as %APPDATA%, add nothing, since a letter or a backslash
        // follows their percent signs.
        if (text[at] == '%' && text[at + 1] >= '1' && text[at + 1] <= '9')
            marks.insert(text[at + 1]);
    }
    // The digits come back as characters, not numbers. Two sets are equal when they hold the same
    // marks, wherever these stand in the texts.
    return marks;
}

// Every Japanese text the tool shows, as the tool has always shown it.
TEST(TTextCatalogTest, JapaneseTextsAreTheToolsOwnByteForByte)
{
    // A second copy of the expected texts, kept by hand and on purpose not taken from the catalog:
    // a changed text has to be changed here as well, or the test fails. Neighbouring string
    // literals are joined without anything between them, so a space at a break has to be written
    // inside one of the quotes. A repeated id would be dropped silently by the map, and the count
    // after the table would then come out too low.
    const std::map<TTextId, std::string> japanese = {
        {TrayTip, "Kaptor"},
        {MenuClipBoard, "ClipBoard連携"},
        {PictureSave, "画像を保存する"},
        {TextSave, "テキストを保存する"},
        {FullScreen, "フルスクリーン"},
        {ActiveWindow, "アクティブウィンドウ"},
        {ClientArea, "クライアント領域"},
        {MenuJpeg, "Jpegで保存"},
        {MenuBmp, "Bmpで保存"},
        {MenuPng, "Pngで保存"},
        {IncludeCursor, "カーソルを含める"},
        {MenuOpenFolder, "保存先フォルダを開く"},
        {MenuConfig, "設定(&C)"},
        {MenuHelp, "ヘルプの表示(&H)"},
        {MenuVersion, "バージョン情報(&A)"},
        {MenuExit, "終了(&X)"},
        {ConfigCaption, "Kaptorの設定"},
        {TabSave, "保存"},
        {TabCapture, "ｷｬﾌﾟﾁｬ"},
        {HintBrowseFolder, "ディレクトリの選択ダイアログボックスを表示します。"},
        {HintBrowseSound, "ディレクトリの選択ダイアログボックスを表示します。"},
        {LabelSaveFolder, "キャプチャData保存ディレクトリ"},
        {HintSaveFolder, "保存先ディレクトリを指定してください。"},
        {ButtonBrowse, "参照"},
        {LabelJpegQuality, "Jpeg画質"},
        {HintJpegQuality, "Jpegの画質です。"},
        {LabelQualityNote, "※数値が大きいほど画質がよい"},
        {HintFileType, "ファイル形式を選択してください。"},
        {GroupFileType, "ファイル形式"},
        {ItemJpeg, "Jpeg形式"},
        {ItemBmp, "Bmp形式"},
        {ItemPng, "Png形式"},
        {CheckColorMode, "強制的に24bitBMPにする"},
        {HintColorMode, "Bmpファイルを24bitモードにします。"},
        {HintFileNameType, "保存ファイル名の形式を選択してください。"},
        {GroupFileName, "保存ファイル名"},
        {HintPrefix, "保存ファイルの接頭辞を入力してください。"},
        {CheckLinked, "クリップボードと連携する"},
        {HintLinked, "クリップボードと連携するかしないかを選択してください。"},
        {HintCaptureArea, "クリップボードと連携しないときのキャプチャ範囲を設定してください。"},
        {GroupCaptureArea, "キャプチャー範囲の設定"},
        {ItemActiveWindowOnly, "アクティブウィンドウだけ"},
        {ItemClientArea, "アクティブウィンドウのクライアント領域"},
        {CheckTextSave, "テキストファイルを保存する"},
        {HintTextSave, "クリップボードと連携時に、テキストを保存します。"},
        {HintPictureSave, "クリップボードと連携時に、画像を保存します。"},
        {CheckSound, "キャプチャ時に音を鳴らす"},
        {HintOK, "設定を保存してダイアログボックスを閉じます。"},
        {ButtonCancel, "キャンセル"},
        {HintCancel, "設定を保存せずにダイアログボックスを閉じます。"},
        {ButtonHelp, "ヘルプ(&H)"},
        {AskCreateFolder, "ディレクトリが存在しません。新しく作成しますか?"},
        {CannotCreateFolder, "ディレクトリを作成できません"},
        {FolderUnchanged, "保存ディレクトリは変更されませんでした"},
        {NotWaveFile, "音を鳴らすファイルがWave形式ではありません"},
        {WarningCaption, "警告"},
        {ButtonYes, "はい(&Y)"},
        {ButtonNo, "いいえ(&N)"},
        {FolderPickerCaption, "フォルダの参照"},
        {VersionCaption, "Kaptorのバージョン情報"},
        {Description, "キャプチャーした画像を自動保存するツール"},
        {HomePage, "ホームページ"},
        {Mail, "メール"},
        {CannotRegisterIcon, "タスクトレイにアイコンを登録できません。"},
        {JpegError, "JPEG エラー #%1"},
        {PngError, "PNG エラー #%1"},
        {CannotMakeSaveName, "保存ファイル名を作成できません"},
        {ClipboardCannotOpen, "クリップボードを開くことができません"},
        {ClipboardUnsupported, "未対応のクリップボード データです"},
        {ClipboardTooLarge, "クリップボードのデータが大きすぎます"},
        {CannotWriteFile, "%1 に書き込めません"},
        {CannotReadFile, "%1 を読み込めません"},
        {NotARegularFile, "通常のファイルではありません"},
        {SettingsFileTooLarge, "ファイルが大きすぎます (上限 1 MiB)"},
        {CannotCreateFile, "ファイル %1 を作成できません"},
        {StreamWriteError, "ストリームへの書き込みエラー"},
        {SystemErrorWithCode, "%1 Error.  Code: %2.\n%3"},
        {SystemCallFailed, "X11 API 呼び出しに失敗しました"},
        {Win32CallFailed, "Win32 API 呼び出しに失敗しました"},
        {CannotConnectDisplay, "X11 ディスプレイ %1 に接続できません"},
        {DisplayNotSet, "(DISPLAY 未設定)"},
        {DisplayHasNoScreen, "X11 ディスプレイに画面がありません"},
        {ExtensionError, "X の拡張機能のエラー (extension error %1)"},
        {PrintKeyHeld, "別のプログラムが Print Screen キーを使用しています"},
        {NoPrintKey, "キーボードに Print Screen キーがありません"},
        {UnknownScreenDepth, "画面の色深度 %1 ビットの形式が分かりません"},
        {UnsupportedScreenDepth,
         "画面の色深度 %1 ビット (%2 ビット/ピクセル) には対応していません"},
        {UnknownError, "不明なエラーが発生しました"},
        {UnshownErrors, "前のエラーの表示中に、ほかに %1 件のエラーが発生しました"},
        {ApplicationError, "アプリケーション エラー"},
        {HelpCaption, "Kaptor ヘルプ"},
        {CannotOpenHelp, "ヘルプファイル %1 を開けません"},
        {CannotOpenFolder, "保存先フォルダ %1 を開けません"},
        {PrintHeldAdvice, "デスクトップ(またはほかのプログラム)が Print Screen キーを使っています。"
                          "デスクトップのキーボード設定でキーの割り当てを外して Kaptor を起動し直す"
                          "か、Print Screen キー(またはほかのキー)をコマンド \"kaptor --capture\" "
                          "に割り当ててください。GNOME、KDE Plasma、Xfce とそのほかのウィンドウマ"
                          "ネージャーでの手順は \"kaptor --help\" が表示します。"},
        {WaylandBindingHint,
         "Wayland では Print Screen "
         "キーはデスクトップが割り当てます。デスクトップのキーボードショー"
         "トカットで、キーをコマンド \"%1\" に割り当ててください (sway: bindsym Print exec %1、"
         "Hyprland: bind = , Print, exec, %1、GNOME と KDE Plasma: キーボード設定のカスタムショー"
         "トカット)"},
        {WaylandNoBinding,
         "%1 はコマンド \"%2\" にキーを割り当てていません。Wayland では、その割り当てがあるときだ"
         "け Print Screen キーが Kaptor に届きます。%1 の設定に次の行を加えて設定を読み直してくだ"
         "さい (%4):  %3  Kaptor を起動し直す必要はありません"},
        {WaylandNoScreencopy, "Wayland のコンポジターに画面を読み取る wlr-screencopy がありません"},
        {WaylandNoAnswer, "Wayland のコンポジターが応答しません"},
        {WaylandNoAnswerInTime, "Wayland のコンポジターが 5 秒以内に応答しませんでした"},
        {WaylandNoOutput, "Wayland のコンポジターにキャプチャーできる出力がありません"},
        {WaylandUnknownFormat, "Wayland のコンポジターが送る画面のピクセル形式を読み取れません"},
        {WaylandAreaTooLarge, "画面の範囲 %1 x %2 は大きすぎてキャプチャーできません"},
        {WaylandNoMoreRequests, "Wayland のコンポジターがこれ以上の要求を受け付けません"},
        {WaylandProtocolError,
         "Wayland のコンポジターが接続を切りました (%2 のプロトコル エラー %1)"},
        {WaylandProtocolErrorNoObject,
         "Wayland のコンポジターが接続を切りました (プロトコル エラー %1)"},
        {WaylandConnectionBroke, "Wayland のコンポジターとの接続が切れました (%1)"},
        {WaylandNoSeat, "Wayland のコンポジターにシートがありません"},
        {WaylandNoDataControl, "Wayland のコンポジターに wlr-data-control がありません"},
        {WaylandClipboardEnded, "コンポジターがクリップボードのデバイスを終わらせました"},
        {PortalNoAnswer,
         "デスクトップのスクリーンショット ポータルが 20 秒以内に応答しませんでした"},
        {PortalNoLocalFile,
         "デスクトップのスクリーンショット ポータルがローカルのファイルを示しませんでした: %1"},
        {PortalNoPicture,
         "デスクトップのスクリーンショット ポータルが渡したファイルは画像ではありません: %1"},
        {WaylandUnreadableRows,
         "コンポジターが求めたフレームバッファー (%1 ピクセル、1 行 %2 バイト) は読み取れません"},
        {WaylandUnmadeBuffer,
         "コンポジターが求めたフレームバッファー (%1 x %2 ピクセル、1 行 %3 バイト) は作れません"},
        {CommandNoKaptor, "このユーザーの Kaptor は動いていません (%1 "
                          "で応答するものがありません)。先に Kaptor を起動してください"},
        {CommandNotSocket, "%1 はソケットではありません。何も送っていません"},
        {CommandSocketOfOther, "%1 はほかのユーザーのものです。何も送っていません"},
        {CommandPeerOfOther,
         "%1 で応答するプログラムはほかのユーザーとして動いています。何も送っていません"},
        {CommandNoAnswer, "動いている Kaptor が時間内に応答しませんでした"},
        {CommandRefused, "動いている Kaptor が要求を断りました"},
        {CommandPathTooLong, "ソケットのパス %1 が長すぎます"},
        {CommandBusy, "動いている Kaptor が時間内に要求を受け取りませんでした (%1 "
                      "で待っている接続が多すぎます)"},
        {CommandNothingSent, "%1。何も送っていません"},
        {CaptureCommandOff, "kaptor --capture は使えません: %1"},
        {CommandServerNotSocket,
         "%1 はこのユーザーのソケットではありません。kaptor --capture を使うには削除してください"},
        {CommandOtherProgram, "%1 ではほかのプログラムが応答しています"},
        {CommandServerNotPrivate, "%1 をこのユーザー専用にできませんでした"},
        {RuntimeFolderNotPrivate,
         "%1 はこのユーザー専用のフォルダ (モード 0700) ではありません。削除してください"},
        {NoSingleInstanceGuard, "二重起動を防ぐ仕組みなしで動いています (%1)"},
        {NoTray,
         "Kaptor のアイコンを表示するシステムトレイがありません。Kaptor は動き続け (Print "
         "Screen、kaptor --capture、クリップボードは使えます)、トレイが現れるとすぐにアイコンを"
         "表示します。それまでは kaptor --settings で設定を開き、kaptor --quit で終了できます"},
        {ClipboardChangeReplaced,
         "クリップボードの %1 件の変更は、読み取る前に次の変更に置き換わりました"},
        {ClipboardChangesReplaced,
         "クリップボードの %1 件の変更は、読み取る前に次の変更に置き換わりました"},
        {ClipboardUnusable,
         "クリップボードを使えません "
         "(%1)"
         "。ClipBoard連携は何も受け取らず、キャプチャーは保存しますがクリップボードには置きません"},
        {ClipboardNoLongerWatched, "クリップボードの監視が止まりました: %1"},
        {ActiveWindowFullScreen, "%1。アクティブウィンドウのキャプチャーは画面全体になります"},
        {SwayIpcNoAnswer, "sway の IPC が応答しません"},
        {HyprlandIpcNoAnswer, "Hyprland の IPC が応答しません"},
        {CompositorNoActiveWindow,
         "この Wayland のコンポジターはどのウィンドウがアクティブかをプログラムに知らせません"},
        {CompositorNoCopyInTime, "コンポジターが時間内に画面をコピーしませんでした"},
        {CompositorRefusedOutput, "コンポジターが出力 %1 のコピーを断りました"},
        {OutputUnusable, "出力 %1 は配置の %4 x %5 に対して %2 x %3 ピクセル (回転 %6) "
                         "とされていて、キャプチャーできません。その部分は黒のままです"},
        {NotOnDisk, "%1 がディスクに書き込まれたことを確かめられませんでした: %2"},
        {GuiModuleNotLoaded, "GUI モジュール %1 を読み込めません: %2"},
        {GuiModuleNoEntry, "%1 にエントリ %2 がありません"},
        {CommandLineUsage,
         "使い方: kaptor [--capture[=full|window|client] | --settings | --quit | --help |\n"
         "               --version]"},
        {CommandLineHelp,
         "Kaptor - %1\n"
         "\n"
         "%2"
         "\n"
         "  --capture       動いている Kaptor にキャプチャーを頼みます。Print Screen\n"
         "                  キーを押したときと同じです (範囲、形式、音、連番も同じ)。\n"
         "                  Kaptor がキャプチャーを終えると 0 で終了します。Kaptor が\n"
         "                  動いていないときは、メッセージを出して 1 で終了します\n"
         "                  (Kaptor を起動することはありません)\n"
         "  --capture=AREA  同じですが、範囲をこの一回だけ指定します。AREA は full\n"
         "                  (画面全体)、window (アクティブウィンドウ)、client\n"
         "                  (アクティブウィンドウのクライアント領域) のどれかです\n"
         "  --settings      動いている Kaptor の設定ダイアログを開きます。メニューの\n"
         "                  \"%3\" と同じです%8\n"
         "  --quit          動いている Kaptor を、メニューの \"%4\" と同じように\n"
         "                  設定を書き込んでから終了させます\n"
         "  -h, --help      このヘルプを表示して終了します\n"
         "      --version   バージョンを表示して終了します\n"
         "\n"
         "このコピーの設定と保存先 (%5):\n"
         "  設定ファイル   %6\n"
         "  保存先フォルダ %7 (既定値。設定ダイアログで変更できます)\n"
         "%9"
         "\n"},
        {HelpIntro, "Kaptor は X11 または Wayland のデスクトップのシステムトレイに常駐して、\n"
                    "クリップボードにコピーされた画像やテキスト (\"%1\" がオンのとき) と\n"
                    "Print Screen キーでのキャプチャーを、確認なしに連番のファイル\n"
                    "(yyyymmdd.nnn.Jpg、.Bmp、.Png、.txt) として保存先フォルダに保存します。\n"
                    "そのほかの操作はすべてトレイアイコンのメニューから行います。\n"
                    "Kaptor は一度に一つしか動きません。二つ目を起動すると、すぐに終了します。\n"},
        {HelpIntroWindows,
         "Kaptor は Windows のタスクバーの通知領域に常駐して、クリップボードに\n"
         "コピーされた画像やテキスト (\"%1\" がオンのとき) と Print Screen\n"
         "キーでのキャプチャーを、確認なしに連番のファイル\n"
         "(yyyymmdd.nnn.Jpg、.Bmp、.Png、.txt) として保存先フォルダに保存します。\n"
         "そのほかの操作はすべて通知領域のアイコンのメニューから行います。\n"
         "Kaptor は一度に一つしか動きません。二つ目を起動すると、すぐに終了します。\n"},
        {HelpSettingsNote, " (トレイのないデスクトップ向け)"},
        {HelpPlaces,
         "書き込めるフォルダにあるコピーは、kaptor.ini と Backup をプログラムの横に\n"
         "置きます。コピーの横に kaptor.ini があれば、フォルダが読み取り専用でも\n"
         "それを使います。インストールされたプログラムは\n"
         "$XDG_CONFIG_HOME/kaptor/kaptor.ini (~/.config/kaptor) と、ピクチャフォルダ\n"
         "(XDG_PICTURES_DIR、なければ ~/Pictures) の中の Kaptor フォルダを使います。\n"},
        {HelpPlacesWindows,
         "ポータブル版 (zip のフォルダ) は、書き込めるフォルダでは kaptor.ini と\n"
         "Backup を kaptor.exe の横に置きます。コピーの横に kaptor.ini があれば、\n"
         "フォルダが読み取り専用でもそれを使います。インストールされたプログラム\n"
         "(%LOCALAPPDATA%\\Programs\\Kaptor) は %APPDATA%\\Kaptor\\kaptor.ini と、\n"
         "ピクチャフォルダの中の Kaptor フォルダを使います。アンインストールしても\n"
         "設定と保存したファイルは残ります。\n"},
        {HelpLayoutInstalled, "インストールされたプログラムです。\n"
                              "プログラムの横には書き込まず、ユーザーのフォルダを使います"},
        {HelpLayoutWritableCopy, "インストールせずに置いたコピーで、\n"
                                 "フォルダに書き込めるため、すべてをプログラムの横に置きます"},
        {HelpLayoutReadOnlyCopyWithIni,
         "インストールせずに置いたコピーで、\n"
         "フォルダは読み取り専用です。横の kaptor.ini を使い、保存はピクチャフォルダに"},
        {HelpLayoutReadOnlyCopy,
         "インストールせずに置いたコピーで、\n"
         "フォルダは読み取り専用、kaptor.ini もないため、ユーザーのフォルダを使います"},
        {HelpHeldKey,
         "デスクトップが Print Screen キーを使っているとき:\n"
         "GNOME、KDE Plasma、Xfce は Print Screen キーを自身のスクリーンショット\n"
         "ツールに割り当てています。そのとき Kaptor はキーを使えず、起動時にそう\n"
         "知らせます。デスクトップのキーボード設定でキーの割り当てを外してから\n"
         "Kaptor を起動し直すか、そのキー (またはほかのキー) をコマンド\n"
         "kaptor --capture  (または --capture=window など) に割り当ててください:\n"
         "  GNOME       設定 > キーボード > ショートカットの表示とカスタマイズ >\n"
         "              スクリーンショット: \"対話的にスクリーンショットを撮影する\" に\n"
         "              別のキーを割り当てるか、なし (Backspace) にします。または\n"
         "              カスタムショートカット > ショートカットを追加 で、コマンド\n"
         "              kaptor --capture とショートカット Print を設定します。\n"
         "  KDE Plasma  システム設定 > キーボード > ショートカット: Spectacle の\n"
         "              Print を削除します。または 新規追加 > コマンドまたは\n"
         "              スクリプト で、kaptor --capture とキー Print を設定します\n"
         "              (Plasma 5 では ショートカット > カスタムショートカット >\n"
         "              編集 > 新規 > グローバルショートカット > コマンド/URL)。\n"
         "  Xfce        設定 > キーボード > アプリケーションショートカット: Print\n"
         "              の項目 (xfce4-screenshooter) を削除するか、そのコマンドを\n"
         "              kaptor --capture に変えます。\n"
         "  そのほかのウィンドウマネージャー: ウィンドウマネージャー自身のキー\n"
         "              割り当てでキーを割り当てます (openbox: Print の keybind に\n"
         "              Execute アクション、i3 と sway: bindsym Print exec kaptor\n"
         "              --capture)。または xbindkeys を使い、次の 2 行を\n"
         "                  \"kaptor --capture\"\n"
         "                    Print\n"
         "              ~/.xbindkeysrc に書いてから xbindkeys を起動します。\n"},
        {HelpHeldKeyWindows,
         "Windows が Print Screen キーを使っているとき:\n"
         "Windows 11 (と、そう設定した Windows 10) は Print Screen キーを自身の\n"
         "画面キャプチャーに割り当てています。そのとき Kaptor はキーを使えず、\n"
         "起動時にそう知らせます。設定 > アクセシビリティ > キーボード で\n"
         "Print Screen キーで画面のキャプチャーを開く設定をオフにして (OneDrive も\n"
         "キーを使うことがあります: その設定 > バックアップ > スクリーンショット)\n"
         "Kaptor を起動し直すか、ほかのキーをコマンド kaptor --capture に割り当てて\n"
         "ください: デスクトップで右クリック > 新規作成 > ショートカット で、項目の\n"
         "場所に kaptor.exe のパスと --capture を入れ、そのショートカットの\n"
         "プロパティの ショートカットキー に Ctrl+Alt+P などを設定します。\n"},
        {UnknownArgument, "不明な引数です: '%1'"},
        {TooManyArguments, "引数が多すぎます"},
        {UnknownCaptureArea, "不明なキャプチャー範囲です: '%1' (full、window、client のどれか)"},
        // The back ends' texts that were English only.
        {LockFileNotOwned, "%1: このユーザーのファイルではありません"},
        {SessionUnknownPlatform,
         "KAPTOR_PLATFORM は x11 か wayland にしてください (\"%1\" になっています)"},
        {SessionNoDisplay,
         "Kaptor にはグラフィカルなセッションが必要ですが、WAYLAND_DISPLAY (Wayland) も DISPLAY "
         "(X11) も設定されていません。デスクトップから起動するか、KAPTOR_PLATFORM=x11 または "
         "wayland とそのディスプレイの変数を設定してください"},
        {WaylandScreencopyMissing,
         "KAPTOR_WAYLAND_SCREEN=screencopy ですが、コンポジターに wlr-screencopy がありません"},
        {WaylandUnknownScreenMeans,
         "KAPTOR_WAYLAND_SCREEN は screencopy か portal にしてください (\"%1\" になっています)"},
        {WaylandDataControlMissing,
         "KAPTOR_WAYLAND_CLIPBOARD=data-control ですが、コンポジターに wlr-data-control "
         "がありません"},
        {WaylandXWaylandMissing,
         "KAPTOR_WAYLAND_CLIPBOARD=xwayland ですが、DISPLAY が設定されていません (XWayland "
         "が動いていません)"},
        {WaylandUnknownClipboardMeans,
         "KAPTOR_WAYLAND_CLIPBOARD は data-control か xwayland にしてください (\"%1\" "
         "になっています)"},
        {WaylandNoClipboard,
         "このコンポジターはバックグラウンドのプログラムにクリップボードを使わせません "
         "(wlr-data-control も XWayland もありません)。ClipBoard連携は何も受け取らず、"
         "キャプチャーは保存しますがクリップボードには置きません"},
        {WaylandQtPlatformOther,
         "ここでは Kaptor は Wayland で動きますが、QT_QPA_PLATFORM が \"%1\" "
         "を求めています。QT_QPA_PLATFORM を消すか wayland にするか、KAPTOR_PLATFORM=x11 "
         "を設定してください"},
        {WaylandNeedsCompositor,
         "%1\nKaptor には Wayland のコンポジター (WAYLAND_DISPLAY) が必要です。X11 "
         "のディスプレイで動かすには KAPTOR_PLATFORM=x11 を設定してください"},
        {WaylandQtPluginMissing,
         "Kaptor には Qt の wayland プラットフォーム (qt6-wayland パッケージ) が必要ですが、Qt "
         "は \"%1\" で動いています"},
        {WaylandCannotConnect, "WAYLAND_DISPLAY の Wayland コンポジターに接続できません (%1)"},
        {WaylandCannotConnectNamed, "Wayland のコンポジター \"%1\" に接続できません (%2)"},
        {WaylandClipboardNoConnection,
         "クリップボードのための Wayland コンポジターへの接続ができませんでした"},
        {X11QtPlatformOther,
         "Kaptor には X11 のディスプレイが必要ですが、QT_QPA_PLATFORM が \"%1\" "
         "を求めています。QT_QPA_PLATFORM を消すか xcb にしてください"},
        {X11NeedsDisplay,
         "%1\nKaptor には X11 のディスプレイが必要です。X のセッションで起動してください "
         "(DISPLAY が設定されている必要があります)"},
        {X11QtPluginMissing,
         "Kaptor には Qt の X11 (xcb) プラットフォームが必要ですが、Qt は \"%1\" で動いています"},
        {X11NoXFixes, "X ディスプレイ %1 にはクリップボードの変更を知らせる XFIXES がありません"},
        {PortalShortcutFailed, "デスクトップのポータルを通した Print Screen: %1。%2"},
        {PortalRefused, "デスクトップのポータルが %1 を断りました (%2)"},
        {PortalNoShortcutSession,
         "デスクトップのポータルがショートカットのセッションを開きませんでした"},
        {PortalShortcutDeclined, "デスクトップのダイアログでショートカットが断られました"},
        {PortalShortcutNotBound, "デスクトップのポータルがショートカットを割り当てませんでした"},
        {PortalShortcutName, "キャプチャー"},
        {PortalNoSessionBus, "デスクトップのポータルに届くセッション バスがありません"},
        {PortalNoScreenshot, "デスクトップにスクリーンショット ポータルがありません (%1)"},
        {PortalScreenshotCancelled, "デスクトップでスクリーンショットが取り消されました"},
        {PortalGaveNoPicture, "デスクトップのスクリーンショット ポータルが画像を渡しませんでした"},
        {PortalCursorItsOwn,
         "カーソルを画像に含めるかどうかは、デスクトップのスクリーンショット ポータルが決めます"},
        {CompositorNoAnswerInTime, "コンポジターが時間内に応答しませんでした"},
        {CompositorNoFramesInTime, "コンポジターが時間内に画面のフレームを用意しませんでした"},
        {DisplayWentAway, "ディスプレイがなくなりました。通常の終了と同じように終了します"},
        {CommandTheAnswer, "応答の受信"},
        {MutexFailed, "CreateMutexW がコード %1 で失敗しました"},
        {PipeUserUnknown, "このプロセスのユーザーを確かめられませんでした"},
        {PipeNoKaptor, "このセッションでは、このユーザーの Kaptor は動いていません。先に Kaptor "
                       "を起動してください"},
        {PipeOfOther, "kaptor --capture のパイプはほかのユーザーのものです。何も送っていません"},
        {PipeNotPrivate,
         "kaptor --capture のパイプはこのユーザー専用ではありません。何も送っていません"},
        {PipeRequestNotTakenInTime, "動いている Kaptor が時間内に要求を受け取りませんでした"},
        {PipeRequestNotTaken, "動いている Kaptor が要求を受け取りませんでした"},
        {PipeServerUserUnknown,
         "このプロセスのユーザーを確かめられませんでした。kaptor --capture は使えません"},
        {PipeOtherProgram, "kaptor --capture のパイプではほかのプログラムが応答しています"},
        {WinPrintHeldAdvice,
         "Windows (またはほかのプログラム) が Print Screen キーを使っています。設定 > "
         "アクセシビリティ > キーボード で、Print Screen キーで画面のキャプチャーを開く設定を"
         "オフにして Kaptor を起動し直すか、キーをコマンド \"kaptor --capture\" "
         "に割り当ててください。"},
        {X11BadRequest, "BadRequest (サーバーはその要求を知りません)"},
        {X11BadValue, "BadValue (値が範囲外です)"},
        {X11BadWindow, "BadWindow (ウィンドウが存在しません)"},
        {X11BadPixmap, "BadPixmap (ピックスマップが存在しません)"},
        {X11BadAtom, "BadAtom (アトムが存在しません)"},
        {X11BadCursor, "BadCursor (カーソルが存在しません)"},
        {X11BadFont, "BadFont (フォントが存在しません)"},
        {X11BadMatch, "BadMatch (引数の組み合わせが合いません)"},
        {X11BadDrawable, "BadDrawable (ウィンドウまたはピックスマップが存在しません)"},
        {X11BadAccess,
         "BadAccess "
         "(ほかのクライアントがそのリソースを使っているか、このプログラムのものではありません)"},
        {X11BadAlloc, "BadAlloc (サーバーのメモリーが足りません)"},
        {X11BadColor, "BadColor (カラーマップが存在しません)"},
        {X11BadGC, "BadGC (グラフィックス コンテキストが存在しません)"},
        {X11BadIDChoice, "BadIDChoice (リソース ID がこのプログラムのものでないか、使用中です)"},
        {X11BadName, "BadName (その名前のフォントまたは色はありません)"},
        {X11BadLength, "BadLength (要求の長さが正しくありません)"},
        {X11BadImplementation, "BadImplementation (サーバーはこれを実行できません)"},
    };
    // The loop below goes through this table only, so it can't notice a text that is in the
    // catalog alone; the comparison of the counts does. ASSERT ends the test at once when they
    // differ, before the single texts are compared.
    ASSERT_EQ(japanese.size(), TTextCatalog::Rows().size()) << "a text without its row here";
    // The map is walked in the order of the ids. EXPECT lets the walk go on after a failure, so
    // one run reports all the texts that differ.
    for (const auto& [id, text] : japanese) {
        // The expected text says which row failed, where the id by itself would at best print as a
        // number.
        SCOPED_TRACE(text);
        // The language is passed in, so the result doesn't depend on what another test last gave
        // to SetLanguage. The expected value is a std::string, so the characters are compared and
        // not two addresses.
        EXPECT_EQ(TTextCatalog::Text(id, TLanguage::Japanese), text);
    }
}

// The back ends' texts that were English only before they had a Japanese one: a reader of
// English still reads them as they were.
TEST(TTextCatalogTest, BackEndTextsStayAsTheyWereInEnglish)
{
    // Just a part of the catalog, and unlike the Japanese table its size isn't checked: a new text
    // passes without a row here. What is listed is fixed to the letter, including the marks and
    // line breaks. The pairs sit in a vector because they are only walked through and never looked
    // up.
    const std::vector<std::pair<TTextId, std::string>> english = {
        {LockFileNotOwned, "%1: not owned by this user"},
        {SessionUnknownPlatform, "KAPTOR_PLATFORM must be x11 or wayland, not \"%1\""},
        {SessionNoDisplay,
         "Kaptor needs a graphical session, but neither WAYLAND_DISPLAY (Wayland) nor DISPLAY "
         "(X11) is set; start it from the desktop, or set KAPTOR_PLATFORM=x11 or wayland with that "
         "display's variable"},
        {WaylandScreencopyMissing,
         "KAPTOR_WAYLAND_SCREEN=screencopy, but the compositor offers no wlr-screencopy"},
        {WaylandUnknownScreenMeans,
         "KAPTOR_WAYLAND_SCREEN must be screencopy or portal, not \"%1\""},
        {WaylandDataControlMissing,
         "KAPTOR_WAYLAND_CLIPBOARD=data-control, but the compositor offers no wlr-data-control"},
        {WaylandXWaylandMissing,
         "KAPTOR_WAYLAND_CLIPBOARD=xwayland, but DISPLAY is not set (XWayland does not run)"},
        {WaylandUnknownClipboardMeans,
         "KAPTOR_WAYLAND_CLIPBOARD must be data-control or xwayland, not \"%1\""},
        {WaylandNoClipboard,
         "this compositor offers no clipboard to programs in the background (no "
         "wlr-data-control, no XWayland): clipboard-linked mode sees nothing, and captures are "
         "saved but not put on the clipboard"},
        {WaylandQtPlatformOther,
         "Kaptor runs on Wayland here, but QT_QPA_PLATFORM asks for \"%1\"; unset it, set it to "
         "wayland, or set KAPTOR_PLATFORM=x11"},
        {WaylandNeedsCompositor,
         "%1\nKaptor needs a Wayland compositor (WAYLAND_DISPLAY), or set KAPTOR_PLATFORM=x11 "
         "for an X11 display"},
        {WaylandQtPluginMissing,
         "Kaptor needs the wayland platform of Qt (the qt6-wayland package), not \"%1\""},
        {WaylandCannotConnect, "cannot connect to the Wayland compositor of WAYLAND_DISPLAY (%1)"},
        {WaylandCannotConnectNamed, "cannot connect to the Wayland compositor \"%1\" (%2)"},
        {WaylandClipboardNoConnection,
         "the clipboard's connection to the Wayland compositor did not come up"},
        {X11QtPlatformOther,
         "Kaptor needs an X11 display, but QT_QPA_PLATFORM asks for \"%1\"; unset it or set it "
         "to xcb"},
        {X11NeedsDisplay,
         "%1\nKaptor needs an X11 display: start it in an X session (DISPLAY must be set)"},
        {X11QtPluginMissing, "Kaptor needs the X11 (xcb) platform of Qt, not \"%1\""},
        {X11NoXFixes, "the X display %1 has no XFIXES to tell clipboard changes"},
        {PortalShortcutFailed, "Print Screen through the desktop portal: %1. %2"},
        {PortalRefused, "the desktop portal refused %1 (%2)"},
        {PortalNoShortcutSession, "the desktop portal did not open a shortcut session"},
        {PortalShortcutDeclined, "the shortcut was declined in the desktop's dialog"},
        {PortalShortcutNotBound, "the desktop portal did not bind the shortcut"},
        {PortalShortcutName, "Capture"},
        {PortalNoSessionBus, "there is no session bus to reach the desktop portal"},
        {PortalNoScreenshot, "the desktop has no screenshot portal (%1)"},
        {PortalScreenshotCancelled, "the screenshot was cancelled on the desktop"},
        {PortalGaveNoPicture, "the desktop's screenshot portal gave no picture"},
        {PortalCursorItsOwn,
         "the desktop's screenshot portal decides itself whether the cursor is in the picture"},
        {CompositorNoAnswerInTime, "the compositor did not answer in time"},
        {CompositorNoFramesInTime, "the compositor did not offer the screen's frames in time"},
        {DisplayWentAway, "the display went away; ending as at a normal exit"},
        {CommandTheAnswer, "the answer"},
        {MutexFailed, "CreateMutexW failed with code %1"},
        {PipeUserUnknown, "the user of this process could not be told"},
        {PipeNoKaptor, "no Kaptor is running for this user in this session; start Kaptor first"},
        {PipeOfOther, "the pipe of kaptor --capture is another user's; nothing was sent"},
        {PipeNotPrivate, "the pipe of kaptor --capture is not this user's alone; nothing was sent"},
        {PipeRequestNotTakenInTime, "the running Kaptor did not take the request in time"},
        {PipeRequestNotTaken, "the running Kaptor did not take the request"},
        {PipeServerUserUnknown,
         "the user of this process could not be told; kaptor --capture is off"},
        {PipeOtherProgram, "another program answers at the pipe of kaptor --capture"},
        {WinPrintHeldAdvice,
         "Windows (or another program) holds Print Screen. In Settings > Accessibility > "
         "Keyboard, turn off \"Use the Print screen key to open screen capture\" and start Kaptor "
         "again, or bind a key to the command \"kaptor --capture\"."},
        {X11BadRequest, "BadRequest (the server does not know the request)"},
        {X11BadValue, "BadValue (a value is out of range)"},
        {X11BadWindow, "BadWindow (the window does not exist)"},
        {X11BadPixmap, "BadPixmap (the pixmap does not exist)"},
        {X11BadAtom, "BadAtom (the atom does not exist)"},
        {X11BadCursor, "BadCursor (the cursor does not exist)"},
        {X11BadFont, "BadFont (the font does not exist)"},
        {X11BadMatch, "BadMatch (the arguments do not fit together)"},
        {X11BadDrawable, "BadDrawable (the window or pixmap does not exist)"},
        {X11BadAccess, "BadAccess (another client holds the resource, or it is not ours)"},
        {X11BadAlloc, "BadAlloc (the server is out of memory)"},
        {X11BadColor, "BadColor (the colormap does not exist)"},
        {X11BadGC, "BadGC (the graphics context does not exist)"},
        {X11BadIDChoice, "BadIDChoice (the resource id is not ours or in use)"},
        {X11BadName, "BadName (no font or colour of that name)"},
        {X11BadLength, "BadLength (the request has the wrong length)"},
        {X11BadImplementation, "BadImplementation (the server cannot do this)"},
    };
    // Both languages of a row are checked in one pass: the English one against the exact wording,
    // the Japanese one just for being there.
    for (const auto& [id, text] : english) {
        // The English wording is shown with both checks below, so a failure of the second one,
        // which itself reports no more than true or false, can still be traced to its text.
        SCOPED_TRACE(text);
        // Asks for English explicitly and leaves the language of the process untouched.
        EXPECT_EQ(TTextCatalog::Text(id, TLanguage::English), text);
        // Catches an English text copied into the Japanese column. "キャプチャー" passes at its first
        // byte, E3. This can't be asked of the whole catalog, since some Japanese entries hold no
        // Japanese character, such as the tray's "Kaptor" or the pattern "%1 Error.  Code:
        // %2.\n%3".
        EXPECT_TRUE(HasJapanese(TTextCatalog::Text(id, TLanguage::Japanese)));
    }
}

// Checks the form of the rows and not their wording, so a new text is covered as soon as its row
// is in the catalog. It complements the tables above, which pin down the words but don't compare
// the two languages with each other.
TEST(TTextCatalogTest, EveryTextHasBothLanguagesWithTheSameMarks)
{
    // Counts the rows from 0, to hold each id against the place of its row.
    std::size_t index = 0;
    // The rows come straight from the catalog by reference, in their stored order. That order is
    // part of what is checked, so they must not be sorted first.
    for (const TTextCatalog::TRow& row : TTextCatalog::Rows()) {
        // Both texts are copied into strings because the checks below need empty(), find() and a
        // std::string argument.
        const std::string japanese = row.Japanese;
        const std::string english = row.English;
        // The Japanese text names the row in each failure message below. For an empty one the
        // trace is empty too, and the ids in the first check help to find the place.
        SCOPED_TRACE(japanese);
        // The ids must run 0, 1, 2 and so on without a gap, in the order of the rows. An id put
        // into the middle of the enumeration therefore needs its row at the same place; at the end
        // of the table instead, it would make the rows between fail as well. The increment belongs
        // in this line, as EXPECT_EQ evaluates its arguments once.
        EXPECT_EQ(static_cast<std::size_t>(row.Id), index++);
        // The check of the marks can't replace this one: an empty text has no marks, and would
        // match any other text without marks.
        EXPECT_FALSE(japanese.empty());
        EXPECT_FALSE(english.empty());
        // The opposite mistake to an untranslated Japanese text: Japanese left in the English
        // column. The English text is added to the message because the trace shows only the
        // Japanese one.
        EXPECT_FALSE(HasJapanese(english)) << english;
        // A mark in one language alone would either lose an argument or show a bare "%2" to the
        // user. The order is free: "%1 に書き込めません" and "Cannot write to %1" both give {1}. How often
        // a mark occurs isn't compared.
        EXPECT_EQ(Marks(japanese), Marks(english));
        // An accelerator in one language has one in the other.
        EXPECT_EQ(japanese.find('&') != std::string::npos, english.find('&') != std::string::npos);
    }
}

// The calls without a language use a setting shared by the whole process, which SetLanguage
// changes. The test sets it before each pair of checks, so it doesn't depend on the tests that ran
// before it.
TEST(TTextCatalogTest, TextFollowsTheLanguageOfTheProcess)
{
    // Set here and not assumed, since the language in force at the start of the test may be either
    // one.
    TTextCatalog::SetLanguage(TLanguage::English);
    // This form of Text gives back a C string, so STREQ compares the characters.
    EXPECT_STREQ(TTextCatalog::Text(TabCapture), "Capture");
    // Given an id and not a pattern, Format looks the pattern up in the current language first and
    // then fills it in. The same call is repeated after the switch below, with the same argument.
    EXPECT_EQ(TTextCatalog::Format(CannotWriteFile, {"/x/kaptor.ini"}),
              "Cannot write to /x/kaptor.ini");
    // The switch must take effect at once for later calls. It is also the last change the test
    // makes, so Japanese stays set for the tests that follow in the same process. The checks in
    // between use EXPECT, which doesn't leave the test, so this line is reached even after a
    // failure.
    TTextCatalog::SetLanguage(TLanguage::Japanese);
    // The expected text is in half-width katakana; the full-width spelling of the same word has
    // other bytes and would fail.
    EXPECT_STREQ(TTextCatalog::Text(TabCapture), "ｷｬﾌﾟﾁｬ");
    // The argument now comes first, where the English sentence has it last. This is why callers
    // pass arguments by number and don't join pieces of sentences themselves.
    EXPECT_EQ(TTextCatalog::Format(CannotWriteFile, {"/x/kaptor.ini"}),
              "/x/kaptor.ini に書き込めません");
}

// These rows hand the pattern itself to Format, so neither the catalog nor the language of the
// process plays a part. The main rule is that the pattern is read once from left to right, and
// what has been put in isn't read again.
TEST(TTextCatalogTest, FormatPutsTheArgumentsInAsTheyStand)
{
    struct TCase
    {
        // May hold the marks %1 to %9, and "%%" for one percent sign.
        const char* Pattern;
        // Mark %1 stands for the first element, so the number is one higher than the index. The
        // list merely refers to its elements, which live as long as the table made from these
        // braces; the string_views point to string literals, which last for the whole run.
        std::initializer_list<std::string_view> Arguments;
        const char* Text;
    };
    // In the row "%1%1" with the argument "x%1", each mark is replaced by x%1 and the result is
    // x%1x%1; reading the inserted text again would find new marks without end. "%%" becomes one
    // percent sign even when no arguments are given, but inside an argument both signs are kept.
    // In "%0 %a" neither is a mark, because the numbers begin at 1. An argument that no mark asks
    // for is left out without an error, as the row with the empty pattern shows.
    const TCase cases[] = {
        {"ファイル %1 を作成できません", {"/tmp/a.Jpg"}, "ファイル /tmp/a.Jpg を作成できません"},
        {"%1 Error.  Code: %2.\n%3",
         {"OS", "2", "No such file"},
         "OS Error.  Code: 2.\nNo such file"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        // Marks in the arguments are text: a path with %1 or %s is never read as a pattern.
        {"Cannot write to %1", {"/home/%1%s%n/%%"}, "Cannot write to /home/%1%s%n/%%"},
        {"%1%1", {"x%1"}, "x%1x%1"},
        {"100%% done", {}, "100% done"},
        // A mark without its argument, a lone % and one at the end stay as they are.
        {"%1 and %2", {"one"}, "one and %2"},
        {"50% off %", {}, "50% off %"},
        {"%0 %a", {"x"}, "%0 %a"},
        {"", {"x"}, ""},
    };
    // By reference, so the lists of arguments are used where they lie in the table.
    for (const TCase& c : cases) {
        // The pattern is unique in the table, so it is enough to tell which row failed.
        SCOPED_TRACE(c.Pattern);
        // A std::string result is compared with the C string by its characters, so an unchanged
        // percent sign or a missing space shows up as a difference.
        EXPECT_EQ(TTextCatalog::Format(c.Pattern, c.Arguments), c.Text);
    }
}

// FromLocale asks for its variables through a function passed to it. The test answers from a map,
// so the real environment is neither read nor changed, and the result is the same on a machine set
// to any language.
TEST(TLanguageChoiceTest, TheLocaleOfMessagesChoosesAndKaptorLangOverrides)
{
    struct TCase
    {
        // A name that isn't in the map is an unset variable; a name with an empty value is one
        // that is set but empty. The rows need both.
        std::map<std::string, std::string> Variables;
        // The language expected for these variables. English is also the answer when none of them
        // says anything, as in the first row.
        TLanguage Language;
    };
    using enum TLanguage;
    // The first variable in the order that has a value decides, even if the value isn't a
    // language: with LC_MESSAGES=C and LANG=ja_JP.UTF-8 the search stops at C and gives English.
    // With LC_ALL and LC_MESSAGES empty it goes on to LANG and gives Japanese. KAPTOR_LANG comes
    // before all three, but fr is ignored and leaves the choice to LANG. Upper and lower case
    // differ: KAPTOR_LANG=JA is ignored too, and as nothing else is set, the answer is English.
    const TCase cases[] = {
        {{}, English},
        {{{"LANG", "ja_JP.UTF-8"}}, Japanese},
        {{{"LANG", "ja"}}, Japanese},
        {{{"LANG", "ja_JP.eucJP"}}, Japanese},
        {{{"LANG", "en_US.UTF-8"}}, English},
        {{{"LANG", "C"}}, English},
        {{{"LANG", "POSIX"}}, English},
        {{{"LANG", "C.UTF-8"}}, English},
        {{{"LANG", "de_DE.UTF-8"}}, English},
        {{{"LANG", "jam"}}, Japanese}, // only the start of the value counts
        {{{"LANG", "JA_JP"}}, English},
        // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "ja_JP"}}, English},
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "C"}}, Japanese},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US"}}, Japanese},
        {{{"LC_MESSAGES", "C"}, {"LANG", "ja_JP.UTF-8"}}, English},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ja_JP.UTF-8"}}, Japanese},
        // Other categories say nothing about messages.
        {{{"LC_CTYPE", "ja_JP.UTF-8"}, {"LANG", "C"}}, English},
        // KAPTOR_LANG overrides; a value other than ja and en is not heard.
        {{{"KAPTOR_LANG", "en"}, {"LC_ALL", "ja_JP.UTF-8"}}, English},
        {{{"KAPTOR_LANG", "ja"}, {"LANG", "C"}}, Japanese},
        {{{"KAPTOR_LANG", "ja"}}, Japanese},
        {{{"KAPTOR_LANG", "fr"}, {"LANG", "ja_JP.UTF-8"}}, Japanese},
        {{{"KAPTOR_LANG", "JA"}}, English},
        {{{"KAPTOR_LANG", ""}, {"LANG", "ja_JP.UTF-8"}}, Japanese},
    };
    for (const TCase& c : cases) {
        // Built anew for each row, such as "LANG=C LC_ALL=ja_JP.UTF-8 ". The map sorts by name, so
        // the order shown isn't the order in which the variables count.
        std::string trace;
        for (const auto& [name, value] : c.Variables)
            trace += name + "=" + value + " ";
        // For the row without variables the trace is empty, which is itself enough to recognise
        // it.
        SCOPED_TRACE(trace);
        // Stands in for a lookup in the environment. It refers to the row and doesn't copy it,
        // which is fine because it is used within this turn of the loop and not kept after it.
        const auto variable = [&c](const std::string& name) -> std::optional<std::string> {
            // find() is used because operator[] isn't available on a const map, and on another one
            // would add the missing name with an empty value.
            const auto found = c.Variables.find(name);
            // Unset must be told apart from empty here, so that FromLocale itself has to treat the
            // empty value as unset. Returning an empty string for both would leave that rule
            // untested.
            if (found == c.Variables.end())
                return std::nullopt;
            // Returned as a copy, empty or not; the lookup passes no judgement on the value.
            return found->second;
        };
        // Each row asks afresh with its own lookup, so no row depends on the one before.
        EXPECT_EQ(TLanguageChoice::FromLocale(variable), c.Language);
    }
}

// On Windows the choice starts from a number and not from variables. Both it and the override are
// passed in as values, so the test needs no Windows and runs on either system.
TEST(TLanguageChoiceTest, TheUiLanguageOfWindowsChoosesAndKaptorLangOverrides)
{
    struct TCase
    {
        // A Windows language id holds the language in its low ten bits and the region above them.
        // 0x0411 and 0x0011 share the low part 0x011, so both have to give Japanese, while the
        // neighbouring 0x0412 has 0x012 and must not.
        unsigned short LanguageId;
        // The value of KAPTOR_LANG, or nullopt when it isn't set. An empty string is a case of its
        // own in the table and must leave the choice to the id.
        std::optional<std::string> Override;
        // The language expected once the id and the override have both been weighed.
        TLanguage Language;
    };
    using enum TLanguage;
    // The rows without an override show that any language other than Japanese gives English, and
    // so does the id 0. In the rows with one, "en" turns a Japanese system to English and "ja" an
    // English one to Japanese. With "xx" the override isn't heard and 0x0411 decides, so the
    // answer is Japanese. "" with 0x0409 stays English for the same reason.
    const TCase cases[] = {
        {0x0411, std::nullopt, Japanese}, // ja-JP
        {0x0011, std::nullopt, Japanese}, // Japanese, no sublanguage
        {0x0409, std::nullopt, English},  // en-US
        {0x0809, std::nullopt, English},  // en-GB
        {0x0407, std::nullopt, English},  // de-DE
        {0x0412, std::nullopt, English},  // ko-KR
        {0x0804, std::nullopt, English},  // zh-CN
        {0x0000, std::nullopt, English},  {0x0411, "en", English},
        {0x0409, "ja", Japanese},         {0x0409, "", English},
        {0x0411, "xx", Japanese},
    };
    // Walks through all the rows even if one fails, since the check below is an EXPECT.
    for (const TCase& c : cases) {
        // The id prints as a decimal number, so 0x0411 appears in a failure as 1041 and 0x0409 as
        // 1033. Several rows share an id; the expected language in the message helps to tell them
        // apart.
        SCOPED_TRACE(c.LanguageId);
        // The override goes in as an optional, so the function can see for itself whether the
        // variable was set.
        EXPECT_EQ(TLanguageChoice::FromUiLanguage(c.LanguageId, c.Override), c.Language);
    }
}

} // namespace
