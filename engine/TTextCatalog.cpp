/*
 * Holds the program's texts in Japanese and English and hands them out by id in the current
 * language. The table is a constant array in which a row's position equals the number of its id,
 * which two compile-time checks enforce, so a lookup is a plain index. One atomic value holds the
 * language, and Text reads it afresh on each call that doesn't name a language. Format takes such
 * a text as its pattern and puts the arguments in place of the marks %1 to %9. SetLanguage belongs
 * at the start, because strings already fetched or formatted don't change with it.
 */
#include "TTextCatalog.h"

#include <array>
#include <atomic>

namespace {

using TRow = TTextCatalog::TRow;
using enum TTextId;

// The Japanese texts are the tool's own, byte for byte; the English ones are written for a
// reader of English, not word for word.
constexpr std::array KRows{
    TRow{TrayTip, "Kaptor", "Kaptor"},
    TRow{MenuClipBoard, "ClipBoard連携", "Save clipboard copies"},
    TRow{PictureSave, "画像を保存する", "Save pictures"},
    TRow{TextSave, "テキストを保存する", "Save text"},
    TRow{FullScreen, "フルスクリーン", "Full screen"},
    TRow{ActiveWindow, "アクティブウィンドウ", "Active window"},
    TRow{ClientArea, "クライアント領域", "Client area"},
    TRow{MenuJpeg, "Jpegで保存", "Save as JPEG"},
    TRow{MenuBmp, "Bmpで保存", "Save as BMP"},
    TRow{MenuPng, "Pngで保存", "Save as PNG"},
    TRow{IncludeCursor, "カーソルを含める", "Include the cursor"},
    TRow{MenuOpenFolder, "保存先フォルダを開く", "Open the save folder"},
    TRow{MenuConfig, "設定(&C)", "&Settings..."},
    TRow{MenuHelp, "ヘルプの表示(&H)", "&Help"},
    TRow{MenuVersion, "バージョン情報(&A)", "&About Kaptor"},
    TRow{MenuExit, "終了(&X)", "E&xit"},

    TRow{ConfigCaption, "Kaptorの設定", "Kaptor Settings"},
    TRow{TabSave, "保存", "Save"},
    TRow{TabCapture, "ｷｬﾌﾟﾁｬ", "Capture"},
    TRow{HintBrowseFolder, "ディレクトリの選択ダイアログボックスを表示します。",
         "Choose the folder in a dialog box."},
    TRow{HintBrowseSound, "ディレクトリの選択ダイアログボックスを表示します。",
         "Choose the sound file in a dialog box."},
    TRow{LabelSaveFolder, "キャプチャData保存ディレクトリ", "Save folder"},
    TRow{HintSaveFolder, "保存先ディレクトリを指定してください。",
         "Enter the folder that the files are saved in."},
    TRow{ButtonBrowse, "参照", "Browse"},
    TRow{LabelJpegQuality, "Jpeg画質", "JPEG quality"},
    TRow{HintJpegQuality, "Jpegの画質です。", "The quality of JPEG files."},
    TRow{LabelQualityNote, "※数値が大きいほど画質がよい", "Higher means better quality"},
    TRow{HintFileType, "ファイル形式を選択してください。", "Choose the file format."},
    TRow{GroupFileType, "ファイル形式", "File format"},
    TRow{ItemJpeg, "Jpeg形式", "JPEG"},
    TRow{ItemBmp, "Bmp形式", "BMP"},
    TRow{ItemPng, "Png形式", "PNG"},
    TRow{CheckColorMode, "強制的に24bitBMPにする", "Force 24-bit BMP"},
    TRow{HintColorMode, "Bmpファイルを24bitモードにします。",
         "Writes BMP files with 24 bits per pixel."},
    TRow{HintFileNameType, "保存ファイル名の形式を選択してください。",
         "Choose how the saved files are named."},
    TRow{GroupFileName, "保存ファイル名", "File names"},
    TRow{HintPrefix, "保存ファイルの接頭辞を入力してください。",
         "Enter the text that starts every file name."},
    TRow{CheckLinked, "クリップボードと連携する", "Save clipboard copies"},
    TRow{HintLinked, "クリップボードと連携するかしないかを選択してください。",
         "Choose whether what is copied to the clipboard is saved."},
    TRow{HintCaptureArea, "クリップボードと連携しないときのキャプチャ範囲を設定してください。",
         "Choose what Print Screen captures."},
    TRow{GroupCaptureArea, "キャプチャー範囲の設定", "Capture area"},
    TRow{ItemActiveWindowOnly, "アクティブウィンドウだけ", "Active window only"},
    TRow{ItemClientArea, "アクティブウィンドウのクライアント領域",
         "Client area of the active window"},
    TRow{CheckTextSave, "テキストファイルを保存する", "Save text files"},
    TRow{HintTextSave, "クリップボードと連携時に、テキストを保存します。",
         "Saves text copied to the clipboard."},
    TRow{HintPictureSave, "クリップボードと連携時に、画像を保存します。",
         "Saves pictures copied to the clipboard."},
    TRow{CheckSound, "キャプチャ時に音を鳴らす", "Sound on capture"},
    TRow{HintOK, "設定を保存してダイアログボックスを閉じます。",
         "Saves the settings and closes the dialog box."},
    TRow{ButtonCancel, "キャンセル", "Cancel"},
    TRow{HintCancel, "設定を保存せずにダイアログボックスを閉じます。",
         "Closes the dialog box without saving the settings."},
    TRow{ButtonHelp, "ヘルプ(&H)", "&Help"},
    TRow{AskCreateFolder, "ディレクトリが存在しません。新しく作成しますか?",
         "The folder does not exist. Do you want to create it?"},
    TRow{CannotCreateFolder, "ディレクトリを作成できません", "Cannot create the folder"},
    TRow{FolderUnchanged, "保存ディレクトリは変更されませんでした",
         "The save folder was not changed"},
    TRow{NotWaveFile, "音を鳴らすファイルがWave形式ではありません",
         "The sound file is not a WAV file"},
    TRow{WarningCaption, "警告", "Warning"},
    TRow{ButtonYes, "はい(&Y)", "&Yes"},
    TRow{ButtonNo, "いいえ(&N)", "&No"},
    TRow{FolderPickerCaption, "フォルダの参照", "Browse for Folder"},

    TRow{VersionCaption, "Kaptorのバージョン情報", "About Kaptor"},
    TRow{Description, "キャプチャーした画像を自動保存するツール",
         "Saves every capture automatically"},
    TRow{HomePage, "ホームページ", "Home page"},
    TRow{Mail, "メール", "Mail"},

    TRow{CannotRegisterIcon, "タスクトレイにアイコンを登録できません。",
         "Cannot put the icon into the system tray."},
    TRow{JpegError, "JPEG エラー #%1", "JPEG error #%1"},
    TRow{PngError, "PNG エラー #%1", "PNG error #%1"},
    TRow{CannotMakeSaveName, "保存ファイル名を作成できません",
         "Cannot make a name for the next saved file"},
    TRow{ClipboardCannotOpen, "クリップボードを開くことができません", "Cannot open the clipboard"},
    TRow{ClipboardUnsupported, "未対応のクリップボード データです",
         "The clipboard holds data of a kind that cannot be saved"},
    TRow{ClipboardTooLarge, "クリップボードのデータが大きすぎます",
         "The data on the clipboard is too large"},
    TRow{CannotWriteFile, "%1 に書き込めません", "Cannot write to %1"},
    TRow{CannotReadFile, "%1 を読み込めません", "Cannot read %1"},
    // Why the settings file's lines could not be had, besides the system's own errors.
    TRow{NotARegularFile, "通常のファイルではありません", "It is not a regular file"},
    TRow{SettingsFileTooLarge, "ファイルが大きすぎます (上限 1 MiB)",
         "The file is too large (at most 1 MiB)"},
    TRow{CannotCreateFile, "ファイル %1 を作成できません", "Cannot create the file %1"},
    TRow{StreamWriteError, "ストリームへの書き込みエラー", "Error while writing the file"},
    TRow{SystemErrorWithCode, "%1 Error.  Code: %2.\n%3", "%1 Error.  Code: %2.\n%3"},
    TRow{SystemCallFailed, "X11 API 呼び出しに失敗しました", "An X11 API call failed"},
    TRow{Win32CallFailed, "Win32 API 呼び出しに失敗しました", "A Win32 API call failed"},
    TRow{CannotConnectDisplay, "X11 ディスプレイ %1 に接続できません",
         "Cannot connect to the X11 display %1"},
    TRow{DisplayNotSet, "(DISPLAY 未設定)", "(DISPLAY is not set)"},
    TRow{DisplayHasNoScreen, "X11 ディスプレイに画面がありません", "The X11 display has no screen"},
    TRow{ExtensionError, "X の拡張機能のエラー (extension error %1)",
         "Error in an X extension (extension error %1)"},
    TRow{PrintKeyHeld, "別のプログラムが Print Screen キーを使用しています",
         "Another program is using the Print Screen key"},
    TRow{NoPrintKey, "キーボードに Print Screen キーがありません",
         "The keyboard has no Print Screen key"},
    TRow{UnknownScreenDepth, "画面の色深度 %1 ビットの形式が分かりません",
         "The screen's colour depth of %1 bits is in an unknown format"},
    TRow{UnsupportedScreenDepth, "画面の色深度 %1 ビット (%2 ビット/ピクセル) には対応していません",
         "A screen colour depth of %1 bits (%2 bits per pixel) is not supported"},
    TRow{UnknownError, "不明なエラーが発生しました", "An unknown error occurred"},
    TRow{UnshownErrors, "前のエラーの表示中に、ほかに %1 件のエラーが発生しました",
         "%1 more error(s) occurred while the previous one was shown"},
    TRow{ApplicationError, "アプリケーション エラー", "Application Error"},
    TRow{HelpCaption, "Kaptor ヘルプ", "Kaptor Help"},
    TRow{CannotOpenHelp, "ヘルプファイル %1 を開けません", "Cannot open the help file %1"},
    TRow{CannotOpenFolder, "保存先フォルダ %1 を開けません", "Cannot open the save folder %1"},
    TRow{PrintHeldAdvice,
         "デスクトップ(またはほかのプログラム)が Print Screen キーを使っています。"
         "デスクトップのキーボード設定でキーの割り当てを外して Kaptor を起動し直すか、"
         "Print Screen キー(またはほかのキー)をコマンド \"kaptor --capture\" に割り当ててください。"
         "GNOME、KDE Plasma、Xfce とそのほかのウィンドウマネージャーでの手順は "
         "\"kaptor --help\" が表示します。",
         "The desktop (or another program) holds Print Screen. Release it in the desktop's "
         "keyboard settings and start Kaptor again, or bind Print (or any key) to the command "
         "\"kaptor --capture\"; \"kaptor --help\" gives the steps for GNOME, KDE Plasma, Xfce "
         "and other window managers."},
    TRow{WaylandBindingHint,
         "Wayland では Print Screen キーはデスクトップが割り当てます。デスクトップのキーボード"
         "ショートカットで、キーをコマンド \"%1\" に割り当ててください (sway: bindsym Print exec "
         "%1、Hyprland: bind = , Print, exec, %1、GNOME と KDE Plasma: キーボード設定のカスタム"
         "ショートカット)",
         "On Wayland the Print Screen key is the desktop's to give: bind it to the command \"%1\" "
         "in the desktop's keyboard shortcuts (sway: bindsym Print exec %1; Hyprland: bind = , "
         "Print, exec, %1; GNOME and KDE Plasma: a custom shortcut in the keyboard settings)"},
    TRow{WaylandNoBinding,
         "%1 はコマンド \"%2\" にキーを割り当てていません。Wayland では、その割り当てがあるとき"
         "だけ Print Screen キーが Kaptor に届きます。%1 の設定に次の行を加えて設定を読み直して"
         "ください (%4):  %3  Kaptor を起動し直す必要はありません",
         "%1 binds no key to the command \"%2\", and on Wayland only such a binding brings Print "
         "Screen to Kaptor. Add the line  %3  to %1's configuration and reload it (%4); Kaptor "
         "need not be started again"},
    TRow{WaylandNoScreencopy, "Wayland のコンポジターに画面を読み取る wlr-screencopy がありません",
         "the Wayland compositor offers no wlr-screencopy to read the screen"},
    TRow{WaylandNoAnswer, "Wayland のコンポジターが応答しません",
         "the Wayland compositor does not answer"},
    TRow{WaylandNoAnswerInTime, "Wayland のコンポジターが 5 秒以内に応答しませんでした",
         "the Wayland compositor did not answer within 5 seconds"},
    TRow{WaylandNoOutput, "Wayland のコンポジターにキャプチャーできる出力がありません",
         "the Wayland compositor shows no output to capture"},
    TRow{WaylandUnknownFormat, "Wayland のコンポジターが送る画面のピクセル形式を読み取れません",
         "the Wayland compositor sends the screen in a pixel format that Kaptor cannot read"},
    TRow{WaylandUnreadableRows,
         "コンポジターが求めたフレームバッファー (%1 ピクセル、1 行 %2 バイト) は読み取れません",
         "the compositor asked for a frame buffer of %1 pixels in rows of %2 bytes, which cannot "
         "be read"},
    TRow{WaylandAreaTooLarge, "画面の範囲 %1 x %2 は大きすぎてキャプチャーできません",
         "the screen area of %1 x %2 is too large to capture"},
    TRow{WaylandUnmadeBuffer,
         "コンポジターが求めたフレームバッファー (%1 x %2 ピクセル、1 行 %3 バイト) は作れません",
         "the compositor asked for a frame buffer of %1 x %2 pixels, %3 bytes a row, which cannot "
         "be made"},
    TRow{WaylandNoMoreRequests, "Wayland のコンポジターがこれ以上の要求を受け付けません",
         "the Wayland compositor takes no more requests"},
    TRow{WaylandProtocolError,
         "Wayland のコンポジターが接続を切りました (%2 のプロトコル エラー %1)",
         "the Wayland compositor ended the connection (protocol error %1 on %2)"},
    TRow{WaylandProtocolErrorNoObject,
         "Wayland のコンポジターが接続を切りました (プロトコル エラー %1)",
         "the Wayland compositor ended the connection (protocol error %1 on an object)"},
    TRow{WaylandConnectionBroke, "Wayland のコンポジターとの接続が切れました (%1)",
         "the connection to the Wayland compositor broke (%1)"},
    TRow{WaylandNoSeat, "Wayland のコンポジターにシートがありません",
         "the Wayland compositor has no seat"},
    TRow{WaylandNoDataControl, "Wayland のコンポジターに wlr-data-control がありません",
         "the Wayland compositor offers no wlr-data-control"},
    TRow{WaylandClipboardEnded, "コンポジターがクリップボードのデバイスを終わらせました",
         "the compositor ended the clipboard device"},
    TRow{PortalNoAnswer,
         "デスクトップのスクリーンショット ポータルが 20 秒以内に応答しませんでした",
         "the desktop's screenshot portal did not answer within 20 seconds"},
    TRow{PortalNoLocalFile,
         "デスクトップのスクリーンショット ポータルがローカルのファイルを示しませんでした: %1",
         "the desktop's screenshot portal named no local file: %1"},
    TRow{PortalNoPicture,
         "デスクトップのスクリーンショット ポータルが渡したファイルは画像ではありません: %1",
         "the desktop's screenshot portal gave a file that is no picture: %1"},
    TRow{CommandNoKaptor,
         "このユーザーの Kaptor は動いていません (%1 で応答するものがありません)。先に Kaptor "
         "を起動してください",
         "no Kaptor is running for this user (nothing answers at %1); start Kaptor first"},
    TRow{CommandNotSocket, "%1 はソケットではありません。何も送っていません",
         "%1 is not a socket; nothing was sent"},
    TRow{CommandSocketOfOther, "%1 はほかのユーザーのものです。何も送っていません",
         "%1 belongs to another user; nothing was sent"},
    TRow{CommandPeerOfOther,
         "%1 で応答するプログラムはほかのユーザーとして動いています。何も送っていません",
         "the program answering at %1 runs as another user; nothing was sent"},
    TRow{CommandNoAnswer, "動いている Kaptor が時間内に応答しませんでした",
         "the running Kaptor did not answer in time"},
    TRow{CommandRefused, "動いている Kaptor が要求を断りました",
         "the running Kaptor refused the request"},
    TRow{CommandPathTooLong, "ソケットのパス %1 が長すぎます", "the socket path %1 is too long"},
    TRow{CommandBusy,
         "動いている Kaptor が時間内に要求を受け取りませんでした (%1 で待っている接続が多すぎます)",
         "the running Kaptor did not take the request in time (too many connections wait at %1)"},
    TRow{CommandNothingSent, "%1。何も送っていません", "%1; nothing was sent"},
    TRow{CaptureCommandOff, "kaptor --capture は使えません: %1", "kaptor --capture is off: %1"},
    TRow{CommandServerNotSocket,
         "%1 はこのユーザーのソケットではありません。kaptor --capture を使うには削除してください",
         "%1 is not a socket of this user; remove it to use kaptor --capture"},
    TRow{CommandOtherProgram, "%1 ではほかのプログラムが応答しています",
         "another program answers at %1"},
    TRow{CommandServerNotPrivate, "%1 をこのユーザー専用にできませんでした",
         "%1 could not be made private to this user"},
    TRow{RuntimeFolderNotPrivate,
         "%1 はこのユーザー専用のフォルダ (モード 0700) ではありません。削除してください",
         "%1 is not a private folder of this user (mode 0700); remove it"},
    TRow{NoSingleInstanceGuard, "二重起動を防ぐ仕組みなしで動いています (%1)",
         "running without the single-instance guard (%1)"},
    TRow{NoTray,
         "Kaptor のアイコンを表示するシステムトレイがありません。Kaptor は動き続け (Print "
         "Screen、kaptor --capture、クリップボードは使えます)、トレイが現れるとすぐにアイコンを"
         "表示します。それまでは kaptor --settings で設定を開き、kaptor --quit で終了できます",
         "no system tray is there to show Kaptor's icon; Kaptor runs on (Print Screen, "
         "kaptor --capture and the clipboard work) and shows its icon as soon as a tray appears; "
         "meanwhile kaptor --settings opens its settings and kaptor --quit ends it"},
    TRow{ClipboardChangeReplaced,
         "クリップボードの %1 件の変更は、読み取る前に次の変更に置き換わりました",
         "%1 clipboard change was replaced before it could be read"},
    TRow{ClipboardChangesReplaced,
         "クリップボードの %1 件の変更は、読み取る前に次の変更に置き換わりました",
         "%1 clipboard changes were replaced before they could be read"},
    TRow{ClipboardUnusable,
         "クリップボードを使えません "
         "(%1)"
         "。ClipBoard連携は何も受け取らず、キャプチャーは保存しますがクリップボードには置きません",
         "the clipboard cannot be used (%1): clipboard-linked mode sees nothing, and captures are "
         "saved but not put on the clipboard"},
    TRow{ClipboardNoLongerWatched, "クリップボードの監視が止まりました: %1",
         "the clipboard is no longer watched: %1"},
    TRow{ActiveWindowFullScreen, "%1。アクティブウィンドウのキャプチャーは画面全体になります",
         "%1; captures of the active window take the full screen"},
    TRow{SwayIpcNoAnswer, "sway の IPC が応答しません", "sway's IPC does not answer"},
    TRow{HyprlandIpcNoAnswer, "Hyprland の IPC が応答しません", "Hyprland's IPC does not answer"},
    TRow{CompositorNoActiveWindow,
         "この Wayland のコンポジターはどのウィンドウがアクティブかをプログラムに知らせません",
         "this Wayland compositor does not tell programs which window is active"},
    TRow{CompositorNoCopyInTime, "コンポジターが時間内に画面をコピーしませんでした",
         "the compositor did not copy the screen in time"},
    TRow{CompositorRefusedOutput, "コンポジターが出力 %1 のコピーを断りました",
         "the compositor refused to copy output %1"},
    TRow{OutputUnusable,
         "出力 %1 は配置の %4 x %5 に対して %2 x %3 ピクセル (回転 %6) "
         "とされていて、キャプチャーできません。その部分は黒のままです",
         "output %1 is told as %2 x %3 pixels for %4 x %5 in the layout (turn %6), which cannot be "
         "captured; its part stays black"},
    TRow{NotOnDisk, "%1 がディスクに書き込まれたことを確かめられませんでした: %2",
         "could not make sure that %1 reached the disk: %2"},
    TRow{GuiModuleNotLoaded, "GUI モジュール %1 を読み込めません: %2",
         "cannot load the GUI module %1: %2"},
    TRow{GuiModuleNoEntry, "%1 にエントリ %2 がありません", "%1 has no entry %2"},
    TRow{CommandLineUsage,
         "使い方: kaptor [--capture[=full|window|client] | --settings | --quit | --help |\n"
         "               --version]",
         "usage: kaptor [--capture[=full|window|client] | --settings | --quit | --help |\n"
         "              --version]"},
    TRow{CommandLineHelp,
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
         "\n",
         "Kaptor - %1\n"
         "\n"
         "%2"
         "\n"
         "  --capture       ask the running Kaptor for a capture, as a press of Print\n"
         "                  Screen gives (its area, format, sound and numbering); ends\n"
         "                  with 0 once Kaptor has taken it, with 1 and a message when\n"
         "                  no Kaptor runs (it starts none)\n"
         "  --capture=AREA  the same, with the area for this capture only: full (the\n"
         "                  whole screen), window (the active window) or client (the\n"
         "                  active window's client area)\n"
         "  --settings      open the running Kaptor's settings dialog, as its menu's\n"
         "                  \"%3\" does%8\n"
         "  --quit          end the running Kaptor as its menu's \"%4\" does,\n"
         "                  its settings written\n"
         "  -h, --help      show this help and exit\n"
         "      --version   show the version and exit\n"
         "\n"
         "Where this copy keeps its things (%5):\n"
         "  settings file  %6\n"
         "  save folder    %7 (the default; the settings dialog changes it)\n"
         "%9"
         "\n"},
    TRow{HelpIntro,
         "Kaptor は X11 または Wayland のデスクトップのシステムトレイに常駐して、\n"
         "クリップボードにコピーされた画像やテキスト (\"%1\" がオンのとき) と\n"
         "Print Screen キーでのキャプチャーを、確認なしに連番のファイル\n"
         "(yyyymmdd.nnn.Jpg、.Bmp、.Png、.txt) として保存先フォルダに保存します。\n"
         "そのほかの操作はすべてトレイアイコンのメニューから行います。\n"
         "Kaptor は一度に一つしか動きません。二つ目を起動すると、すぐに終了します。\n",
         "Kaptor stays in the system tray of an X11 or Wayland desktop and saves,\n"
         "without asking, every picture or text copied to the clipboard (while\n"
         "\"%1\" is on) and every Print Screen capture as a numbered file\n"
         "(yyyymmdd.nnn.Jpg, .Bmp, .Png, .txt) in its save folder. Everything else is\n"
         "done from the tray icon's menu.\n"
         "Only one Kaptor runs at a time; a second start ends at once.\n"},
    TRow{HelpIntroWindows,
         "Kaptor は Windows のタスクバーの通知領域に常駐して、クリップボードに\n"
         "コピーされた画像やテキスト (\"%1\" がオンのとき) と Print Screen\n"
         "キーでのキャプチャーを、確認なしに連番のファイル\n"
         "(yyyymmdd.nnn.Jpg、.Bmp、.Png、.txt) として保存先フォルダに保存します。\n"
         "そのほかの操作はすべて通知領域のアイコンのメニューから行います。\n"
         "Kaptor は一度に一つしか動きません。二つ目を起動すると、すぐに終了します。\n",
         "Kaptor stays in the notification area of the Windows taskbar and saves,\n"
         "without asking, every picture or text copied to the clipboard (while\n"
         "\"%1\" is on) and every Print Screen capture as a numbered file\n"
         "(yyyymmdd.nnn.Jpg, .Bmp, .Png, .txt) in its save folder. Everything else is\n"
         "done from the menu of its icon in the notification area.\n"
         "Only one Kaptor runs at a time; a second start ends at once.\n"},
    TRow{HelpSettingsNote, " (トレイのないデスクトップ向け)", " (for a desktop without a tray)"},
    TRow{HelpPlaces,
         "書き込めるフォルダにあるコピーは、kaptor.ini と Backup をプログラムの横に\n"
         "置きます。コピーの横に kaptor.ini があれば、フォルダが読み取り専用でも\n"
         "それを使います。インストールされたプログラムは\n"
         "$XDG_CONFIG_HOME/kaptor/kaptor.ini (~/.config/kaptor) と、ピクチャフォルダ\n"
         "(XDG_PICTURES_DIR、なければ ~/Pictures) の中の Kaptor フォルダを使います。\n",
         "A copy in a folder you can write keeps kaptor.ini and Backup beside itself, and\n"
         "a kaptor.ini beside a copy is used also where its folder is read-only. An\n"
         "installed one uses $XDG_CONFIG_HOME/kaptor/kaptor.ini (~/.config/kaptor) and\n"
         "the Kaptor folder in your pictures folder (XDG_PICTURES_DIR, else ~/Pictures).\n"},
    TRow{HelpPlacesWindows,
         "ポータブル版 (zip のフォルダ) は、書き込めるフォルダでは kaptor.ini と\n"
         "Backup を kaptor.exe の横に置きます。コピーの横に kaptor.ini があれば、\n"
         "フォルダが読み取り専用でもそれを使います。インストールされたプログラム\n"
         "(%LOCALAPPDATA%\\Programs\\Kaptor) は %APPDATA%\\Kaptor\\kaptor.ini と、\n"
         "ピクチャフォルダの中の Kaptor フォルダを使います。アンインストールしても\n"
         "設定と保存したファイルは残ります。\n",
         "The portable copy (the zip's folder) keeps kaptor.ini and Backup beside\n"
         "kaptor.exe where its folder takes new files, and a kaptor.ini beside a copy\n"
         "is used also where its folder is read-only. The installed program (in\n"
         "%LOCALAPPDATA%\\Programs\\Kaptor) uses %APPDATA%\\Kaptor\\kaptor.ini and the\n"
         "folder Kaptor in your Pictures folder; uninstalling it leaves both to you.\n"},
    TRow{HelpLayoutInstalled,
         "インストールされたプログラムです。\n"
         "プログラムの横には書き込まず、ユーザーのフォルダを使います",
         "an installed program: it never writes beside\n"
         "itself, so your own folders are used"},
    TRow{HelpLayoutWritableCopy,
         "インストールせずに置いたコピーで、\n"
         "フォルダに書き込めるため、すべてをプログラムの横に置きます",
         "a copy of its own in a folder writable for you,\n"
         "so everything stays beside the program"},
    TRow{HelpLayoutReadOnlyCopyWithIni,
         "インストールせずに置いたコピーで、\n"
         "フォルダは読み取り専用です。横の kaptor.ini を使い、保存はピクチャフォルダに",
         "a copy of its own in a read-only folder: its\n"
         "kaptor.ini is used, the saves go to your pictures folder"},
    TRow{HelpLayoutReadOnlyCopy,
         "インストールせずに置いたコピーで、\n"
         "フォルダは読み取り専用、kaptor.ini もないため、ユーザーのフォルダを使います",
         "a copy of its own in a read-only folder without\n"
         "a kaptor.ini, so your own folders are used"},
    TRow{HelpHeldKey,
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
         "              ~/.xbindkeysrc に書いてから xbindkeys を起動します。\n",
         "When the desktop holds Print Screen:\n"
         "GNOME, KDE Plasma and Xfce bind Print Screen to their own screenshot tools; then\n"
         "Kaptor cannot have the key and says so at start. Either release the key in the\n"
         "desktop's keyboard settings and start Kaptor again, or bind it (or any other\n"
         "key) to the command  kaptor --capture  (or --capture=window, ...):\n"
         "  GNOME       Settings > Keyboard > View and Customize Shortcuts >\n"
         "              Screenshots: give \"Take a screenshot interactively\" another key\n"
         "              or none (Backspace); or Custom Shortcuts > Add Shortcut with the\n"
         "              command kaptor --capture and the shortcut Print.\n"
         "  KDE Plasma  System Settings > Keyboard > Shortcuts: under Spectacle remove\n"
         "              Print; or Add New > Command or Script: kaptor --capture, key\n"
         "              Print (Plasma 5: Shortcuts > Custom Shortcuts > Edit > New >\n"
         "              Global Shortcut > Command/URL).\n"
         "  Xfce        Settings > Keyboard > Application Shortcuts: remove the Print\n"
         "              entry (xfce4-screenshooter), or change its command to\n"
         "              kaptor --capture.\n"
         "  Other window managers: bind the key in the window manager's own key\n"
         "              bindings (openbox: a keybind for Print with an Execute action;\n"
         "              i3 and sway: bindsym Print exec kaptor --capture), or with\n"
         "              xbindkeys: put the two lines\n"
         "                  \"kaptor --capture\"\n"
         "                    Print\n"
         "              into ~/.xbindkeysrc and start xbindkeys.\n"},
    TRow{HelpHeldKeyWindows,
         "Windows が Print Screen キーを使っているとき:\n"
         "Windows 11 (と、そう設定した Windows 10) は Print Screen キーを自身の\n"
         "画面キャプチャーに割り当てています。そのとき Kaptor はキーを使えず、\n"
         "起動時にそう知らせます。設定 > アクセシビリティ > キーボード で\n"
         "Print Screen キーで画面のキャプチャーを開く設定をオフにして (OneDrive も\n"
         "キーを使うことがあります: その設定 > バックアップ > スクリーンショット)\n"
         "Kaptor を起動し直すか、ほかのキーをコマンド kaptor --capture に割り当てて\n"
         "ください: デスクトップで右クリック > 新規作成 > ショートカット で、項目の\n"
         "場所に kaptor.exe のパスと --capture を入れ、そのショートカットの\n"
         "プロパティの ショートカットキー に Ctrl+Alt+P などを設定します。\n",
         "When Windows holds Print Screen:\n"
         "Windows 11 (and Windows 10 where it is switched on) gives the Print Screen key\n"
         "to its own screen capture; then Kaptor cannot have it, and says so at start.\n"
         "Either turn off \"Use the Print screen key to open screen capture\" in\n"
         "Settings > Accessibility > Keyboard (OneDrive can hold the key as well: its\n"
         "settings > Backup > Screenshots) and start Kaptor again, or bind another key\n"
         "to the command kaptor --capture: right-click on the desktop > New > Shortcut,\n"
         "with kaptor.exe's path and --capture as the item's location, and a\n"
         "\"Shortcut key\" such as Ctrl+Alt+P in the shortcut's Properties.\n"},
    TRow{UnknownArgument, "不明な引数です: '%1'", "unknown argument '%1'"},
    TRow{TooManyArguments, "引数が多すぎます", "too many arguments"},
    TRow{UnknownCaptureArea, "不明なキャプチャー範囲です: '%1' (full、window、client のどれか)",
         "unknown capture area '%1' (full, window or client)"},
    TRow{LockFileNotOwned, "%1: このユーザーのファイルではありません",
         "%1: not owned by this user"},

    TRow{SessionUnknownPlatform,
         "KAPTOR_PLATFORM は x11 か wayland にしてください (\"%1\" になっています)",
         "KAPTOR_PLATFORM must be x11 or wayland, not \"%1\""},
    TRow{SessionNoDisplay,
         "Kaptor にはグラフィカルなセッションが必要ですが、WAYLAND_DISPLAY (Wayland) も DISPLAY "
         "(X11) も設定されていません。デスクトップから起動するか、KAPTOR_PLATFORM=x11 または "
         "wayland とそのディスプレイの変数を設定してください",
         "Kaptor needs a graphical session, but neither WAYLAND_DISPLAY (Wayland) nor DISPLAY "
         "(X11) is set; start it from the desktop, or set KAPTOR_PLATFORM=x11 or wayland with that "
         "display's variable"},
    TRow{WaylandScreencopyMissing,
         "KAPTOR_WAYLAND_SCREEN=screencopy ですが、コンポジターに wlr-screencopy がありません",
         "KAPTOR_WAYLAND_SCREEN=screencopy, but the compositor offers no wlr-screencopy"},
    TRow{WaylandUnknownScreenMeans,
         "KAPTOR_WAYLAND_SCREEN は screencopy か portal にしてください (\"%1\" になっています)",
         "KAPTOR_WAYLAND_SCREEN must be screencopy or portal, not \"%1\""},
    TRow{WaylandDataControlMissing,
         "KAPTOR_WAYLAND_CLIPBOARD=data-control ですが、コンポジターに wlr-data-control "
         "がありません",
         "KAPTOR_WAYLAND_CLIPBOARD=data-control, but the compositor offers no wlr-data-control"},
    TRow{WaylandXWaylandMissing,
         "KAPTOR_WAYLAND_CLIPBOARD=xwayland ですが、DISPLAY が設定されていません (XWayland "
         "が動いていません)",
         "KAPTOR_WAYLAND_CLIPBOARD=xwayland, but DISPLAY is not set (XWayland does not run)"},
    TRow{WaylandUnknownClipboardMeans,
         "KAPTOR_WAYLAND_CLIPBOARD は data-control か xwayland にしてください (\"%1\" "
         "になっています)",
         "KAPTOR_WAYLAND_CLIPBOARD must be data-control or xwayland, not \"%1\""},
    TRow{WaylandNoClipboard,
         "このコンポジターはバックグラウンドのプログラムにクリップボードを使わせません "
         "(wlr-data-control も XWayland もありません)。ClipBoard連携は何も受け取らず、"
         "キャプチャーは保存しますがクリップボードには置きません",
         "this compositor offers no clipboard to programs in the background (no "
         "wlr-data-control, no XWayland): clipboard-linked mode sees nothing, and captures are "
         "saved but not put on the clipboard"},
    TRow{WaylandQtPlatformOther,
         "ここでは Kaptor は Wayland で動きますが、QT_QPA_PLATFORM が \"%1\" "
         "を求めています。QT_QPA_PLATFORM を消すか wayland にするか、KAPTOR_PLATFORM=x11 "
         "を設定してください",
         "Kaptor runs on Wayland here, but QT_QPA_PLATFORM asks for \"%1\"; unset it, set it to "
         "wayland, or set KAPTOR_PLATFORM=x11"},
    TRow{WaylandNeedsCompositor,
         "%1\nKaptor には Wayland のコンポジター (WAYLAND_DISPLAY) が必要です。X11 "
         "のディスプレイで動かすには KAPTOR_PLATFORM=x11 を設定してください",
         "%1\nKaptor needs a Wayland compositor (WAYLAND_DISPLAY), or set KAPTOR_PLATFORM=x11 "
         "for an X11 display"},
    TRow{WaylandQtPluginMissing,
         "Kaptor には Qt の wayland プラットフォーム (qt6-wayland パッケージ) が必要ですが、Qt "
         "は \"%1\" で動いています",
         "Kaptor needs the wayland platform of Qt (the qt6-wayland package), not \"%1\""},
    TRow{WaylandCannotConnect, "WAYLAND_DISPLAY の Wayland コンポジターに接続できません (%1)",
         "cannot connect to the Wayland compositor of WAYLAND_DISPLAY (%1)"},
    TRow{WaylandCannotConnectNamed, "Wayland のコンポジター \"%1\" に接続できません (%2)",
         "cannot connect to the Wayland compositor \"%1\" (%2)"},
    TRow{WaylandClipboardNoConnection,
         "クリップボードのための Wayland コンポジターへの接続ができませんでした",
         "the clipboard's connection to the Wayland compositor did not come up"},
    TRow{X11QtPlatformOther,
         "Kaptor には X11 のディスプレイが必要ですが、QT_QPA_PLATFORM が \"%1\" "
         "を求めています。QT_QPA_PLATFORM を消すか xcb にしてください",
         "Kaptor needs an X11 display, but QT_QPA_PLATFORM asks for \"%1\"; unset it or set it "
         "to xcb"},
    TRow{X11NeedsDisplay,
         "%1\nKaptor には X11 のディスプレイが必要です。X のセッションで起動してください "
         "(DISPLAY が設定されている必要があります)",
         "%1\nKaptor needs an X11 display: start it in an X session (DISPLAY must be set)"},
    TRow{X11QtPluginMissing,
         "Kaptor には Qt の X11 (xcb) プラットフォームが必要ですが、Qt は \"%1\" で動いています",
         "Kaptor needs the X11 (xcb) platform of Qt, not \"%1\""},
    TRow{X11NoXFixes, "X ディスプレイ %1 にはクリップボードの変更を知らせる XFIXES がありません",
         "the X display %1 has no XFIXES to tell clipboard changes"},

    TRow{PortalShortcutFailed, "デスクトップのポータルを通した Print Screen: %1。%2",
         "Print Screen through the desktop portal: %1. %2"},
    TRow{PortalRefused, "デスクトップのポータルが %1 を断りました (%2)",
         "the desktop portal refused %1 (%2)"},
    TRow{PortalNoShortcutSession,
         "デスクトップのポータルがショートカットのセッションを開きませんでした",
         "the desktop portal did not open a shortcut session"},
    TRow{PortalShortcutDeclined, "デスクトップのダイアログでショートカットが断られました",
         "the shortcut was declined in the desktop's dialog"},
    TRow{PortalShortcutNotBound, "デスクトップのポータルがショートカットを割り当てませんでした",
         "the desktop portal did not bind the shortcut"},
    TRow{PortalShortcutName, "キャプチャー", "Capture"},
    TRow{PortalNoSessionBus, "デスクトップのポータルに届くセッション バスがありません",
         "there is no session bus to reach the desktop portal"},
    TRow{PortalNoScreenshot, "デスクトップにスクリーンショット ポータルがありません (%1)",
         "the desktop has no screenshot portal (%1)"},
    TRow{PortalScreenshotCancelled, "デスクトップでスクリーンショットが取り消されました",
         "the screenshot was cancelled on the desktop"},
    TRow{PortalGaveNoPicture, "デスクトップのスクリーンショット ポータルが画像を渡しませんでした",
         "the desktop's screenshot portal gave no picture"},
    TRow{PortalCursorItsOwn,
         "カーソルを画像に含めるかどうかは、デスクトップのスクリーンショット ポータルが決めます",
         "the desktop's screenshot portal decides itself whether the cursor is in the picture"},
    TRow{CompositorNoAnswerInTime, "コンポジターが時間内に応答しませんでした",
         "the compositor did not answer in time"},
    TRow{CompositorNoFramesInTime, "コンポジターが時間内に画面のフレームを用意しませんでした",
         "the compositor did not offer the screen's frames in time"},
    TRow{DisplayWentAway, "ディスプレイがなくなりました。通常の終了と同じように終了します",
         "the display went away; ending as at a normal exit"},
    TRow{CommandTheAnswer, "応答の受信", "the answer"},

    TRow{MutexFailed, "CreateMutexW がコード %1 で失敗しました",
         "CreateMutexW failed with code %1"},
    TRow{PipeUserUnknown, "このプロセスのユーザーを確かめられませんでした",
         "the user of this process could not be told"},
    TRow{PipeNoKaptor,
         "このセッションでは、このユーザーの Kaptor は動いていません。先に Kaptor "
         "を起動してください",
         "no Kaptor is running for this user in this session; start Kaptor first"},
    TRow{PipeOfOther, "kaptor --capture のパイプはほかのユーザーのものです。何も送っていません",
         "the pipe of kaptor --capture is another user's; nothing was sent"},
    TRow{PipeNotPrivate,
         "kaptor --capture のパイプはこのユーザー専用ではありません。何も送っていません",
         "the pipe of kaptor --capture is not this user's alone; nothing was sent"},
    TRow{PipeRequestNotTakenInTime, "動いている Kaptor が時間内に要求を受け取りませんでした",
         "the running Kaptor did not take the request in time"},
    TRow{PipeRequestNotTaken, "動いている Kaptor が要求を受け取りませんでした",
         "the running Kaptor did not take the request"},
    TRow{PipeServerUserUnknown,
         "このプロセスのユーザーを確かめられませんでした。kaptor --capture は使えません",
         "the user of this process could not be told; kaptor --capture is off"},
    TRow{PipeOtherProgram, "kaptor --capture のパイプではほかのプログラムが応答しています",
         "another program answers at the pipe of kaptor --capture"},
    TRow{WinPrintHeldAdvice,
         "Windows (またはほかのプログラム) が Print Screen キーを使っています。設定 > "
         "アクセシビリティ > キーボード で、Print Screen キーで画面のキャプチャーを開く設定を"
         "オフにして Kaptor を起動し直すか、キーをコマンド \"kaptor --capture\" "
         "に割り当ててください。",
         "Windows (or another program) holds Print Screen. In Settings > Accessibility > "
         "Keyboard, turn off \"Use the Print screen key to open screen capture\" and start Kaptor "
         "again, or bind a key to the command \"kaptor --capture\"."},
    TRow{X11BadRequest, "BadRequest (サーバーはその要求を知りません)",
         "BadRequest (the server does not know the request)"},
    TRow{X11BadValue, "BadValue (値が範囲外です)", "BadValue (a value is out of range)"},
    TRow{X11BadWindow, "BadWindow (ウィンドウが存在しません)",
         "BadWindow (the window does not exist)"},
    TRow{X11BadPixmap, "BadPixmap (ピックスマップが存在しません)",
         "BadPixmap (the pixmap does not exist)"},
    TRow{X11BadAtom, "BadAtom (アトムが存在しません)", "BadAtom (the atom does not exist)"},
    TRow{X11BadCursor, "BadCursor (カーソルが存在しません)",
         "BadCursor (the cursor does not exist)"},
    TRow{X11BadFont, "BadFont (フォントが存在しません)", "BadFont (the font does not exist)"},
    TRow{X11BadMatch, "BadMatch (引数の組み合わせが合いません)",
         "BadMatch (the arguments do not fit together)"},
    TRow{X11BadDrawable, "BadDrawable (ウィンドウまたはピックスマップが存在しません)",
         "BadDrawable (the window or pixmap does not exist)"},
    TRow{X11BadAccess,
         "BadAccess "
         "(ほかのクライアントがそのリソースを使っているか、このプログラムのものではありません)",
         "BadAccess (another client holds the resource, or it is not ours)"},
    TRow{X11BadAlloc, "BadAlloc (サーバーのメモリーが足りません)",
         "BadAlloc (the server is out of memory)"},
    TRow{X11BadColor, "BadColor (カラーマップが存在しません)",
         "BadColor (the colormap does not exist)"},
    TRow{X11BadGC, "BadGC (グラフィックス コンテキストが存在しません)",
         "BadGC (the graphics context does not exist)"},
    TRow{X11BadIDChoice, "BadIDChoice (リソース ID がこのプログラムのものでないか、使用中です)",
         "BadIDChoice (the resource id is not ours or in use)"},
    TRow{X11BadName, "BadName (その名前のフォントまたは色はありません)",
         "BadName (no font or colour of that name)"},
    TRow{X11BadLength, "BadLength (要求の長さが正しくありません)",
         "BadLength (the request has the wrong length)"},
    TRow{X11BadImplementation, "BadImplementation (サーバーはこれを実行できません)",
         "BadImplementation (the server cannot do this)"},
};
// The array takes its size from the rows written above, so a forgotten row would simply make it
// shorter without a word from the compiler. Comparing that size with Count turns it into a build
// error. This relies on Count standing last in TTextId and on the ids being numbered from 0
// without gaps. Count itself is a number and not a text, so it has no row. A new text therefore
// needs an id before Count and a row at the same place in the table.
static_assert(KRows.size() == static_cast<std::size_t>(TTextId::Count), "every text has one row");

// Compares each row's own id with the place where the row stands. It is constexpr so that the
// static_assert below can run it while compiling, and it costs nothing at run time. The count
// check alone wouldn't do: a table with one id entered twice and another left out has the right
// number of rows, but fails here at the first row that is out of place.
constexpr bool InOrder()
{
    // Starts at 0 because the first id, TrayTip, has that number. The loop takes its bound from
    // the table and not from Count, so it can't index past the rows even while the sizes still
    // disagree.
    for (std::size_t index = 0; index < KRows.size(); ++index) {
        // PictureSave belongs at index 2 and TextSave at index 3. If their rows changed places,
        // index 2 would hold id 3, and the comparison would end the check there with false.
        if (static_cast<std::size_t>(KRows[index].Id) != index)
            return false;
    }
    // Reached only when each row matched its index. Together with the size check this means that
    // each id below Count has exactly one row: a duplicate or a gap would have put some row at the
    // wrong index.
    return true;
}
// Text indexes the table by the id's number and doesn't look at the Id stored in the row. Without
// this check, a row inserted at the wrong place would make the program show the text of a
// neighbouring id, with no error at run time. When it fails, move the row to the place its id has
// in TTextId.
static_assert(InOrder(), "the rows are in the order of TTextId");

// Set once at start, before the other threads; read from any thread.
std::atomic<TLanguage> GLanguage{TLanguage::English};

} // namespace

// Takes effect for texts fetched afterwards. A pointer from an earlier Text call still points to
// the old language's literal, and a string from Format is a finished copy, so anything already
// shown has to be fetched again to change its language.
void TTextCatalog::SetLanguage(TLanguage language)
{
    // Relaxed order is enough because the value stands alone: the tables for both languages are
    // constants, so no other data has to become visible to a reader along with it. The atomic type
    // still matters, since a plain variable read by one thread while another writes it would be a
    // data race.
    GLanguage.store(language, std::memory_order_relaxed);
}

// Gives English until SetLanguage has been called, because that is the variable's initial value.
// Texts fetched before that call, such as those of an early start error, are therefore English.
TLanguage TTextCatalog::Language()
{
    // Each call loads the value anew. Code that must keep several texts in one language even
    // across a change can call this once and pass the result to the two-argument Text.
    return GLanguage.load(std::memory_order_relaxed);
}

// The pointer leads to a string literal in the constant table: it stays valid while the program
// runs, and the caller must not free it. The text comes as it stands in the table, with its marks
// unfilled, so an id such as CannotWriteFile still shows "%1" here. Texts with marks are meant to
// go through Format.
const char* TTextCatalog::Text(TTextId id)
{
    // The language is loaded once here and handed on, so the choice of column rests on a single
    // value even if another thread sets the language at the same moment.
    return Text(id, Language());
}

// Takes the language from the caller and doesn't read the shared setting, so a text can be had in
// either language whatever the current one is. Both one-argument lookups and Format by id end up
// here, which makes this the one place where an id becomes a row.
const char* TTextCatalog::Text(TTextId id, TLanguage language)
{
    // The cast gives the row's index directly, with no search, which is right only because of the
    // order checked above. at() tests the bound: Count, or a number cast to TTextId beyond it,
    // throws std::out_of_range instead of reading past the table. The reference avoids copying the
    // row.
    const TRow& row = KRows.at(static_cast<std::size_t>(id));
    // Japanese is the one value tested for, and any other language value gets the English text. A
    // third language would need its own field in TRow and a case here, or its readers would be
    // given English.
    return language == TLanguage::Japanese ? row.Japanese : row.English;
}

// The marks are numbered, so a translation may use them in its own order while the caller passes
// the arguments once. WaylandProtocolError shows it: the English text has %1 before %2, the
// Japanese one %2 before %1, and both get the error first and the object second. A row's two texts
// must therefore give each number the same meaning.
std::string TTextCatalog::Format(TTextId id, std::initializer_list<std::string_view> arguments)
{
    // Picks the pattern in the current language and leaves the replacing to the overload below.
    // The pattern is a view of a literal in the table, so it outlives the call. For a fixed
    // language, pass the result of the two-argument Text to that overload instead.
    return Format(Text(id), arguments);
}

// Builds the result in one pass from left to right and appends each argument as it is, without
// looking for marks inside it. A file name that contains "%1" thus comes out unchanged and can't
// pull in another argument. For "JPEG error #%1" with the argument "42", the characters up to "#"
// are copied, the mark is replaced, and the result is "JPEG error #42". The views are read only
// during the call, so temporaries made in the argument list may be passed.
std::string TTextCatalog::Format(std::string_view pattern,
                                 std::initializer_list<std::string_view> arguments)
{
    std::string text;
    // Only a first estimate that spares reallocations while the pattern's own characters are
    // copied. Long arguments make the string grow beyond it as usual.
    text.reserve(pattern.size());
    // Walks bytes, not characters, which also suits the Japanese texts when they are in UTF-8: the
    // bytes of a multi-byte character there have their top bit set, so none of them can be
    // mistaken for "%" or a digit. The index is advanced a second time inside the loop wherever a
    // mark of two characters has been used up.
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        // A "%" at the very end has nothing after it to form a mark, so it is copied like an
        // ordinary character: "100%" stays "100%". The test also guards the read of the next
        // character below, which would otherwise lie past the end of the view. An empty pattern
        // doesn't enter the loop, so the size is at least 1 here.
        if (c != '%' || at + 1 == pattern.size()) {
            text += c;
            // Leaves the current round, so the code below handles only a "%" that has a character
            // after it.
            continue;
        }
        // Looks ahead without moving the index. Whether this character belongs to the mark is
        // decided below, and only the branches that use it step over it.
        const char next = pattern[at + 1];
        // A doubled "%" is the way to write a plain one in front of a digit: "%%1" gives "%1" in
        // the result, whatever the arguments are.
        if (next == '%') {
            text += '%';
            // Steps over the second "%", and the loop's own increment then moves on to what
            // follows. Without this step the second "%" would start a mark of its own, and "%%1"
            // would give "%" followed by the first argument.
            ++at;
        } else if (next >= '1' && next <= '9' &&
                   static_cast<std::size_t>(next - '1') < arguments.size()) {
            // Marks count from 1 and the arguments from 0, so "%1" takes the element at offset 0.
            // std::initializer_list has no index operator, hence the pointer arithmetic; the
            // condition has already made sure that the offset is below size(). A mark may occur
            // more than once, as %1 does in WaylandBindingHint. Only one digit is read: "%12" is
            // the first argument followed by "2". Nine arguments are therefore the most a pattern
            // can use, and CommandLineHelp uses all nine.
            text += *(arguments.begin() + (next - '1'));
            // Steps over the digit, which would otherwise be copied behind the argument: "#%1"
            // with "42" would end as "#421".
            ++at;
        } else {
            // The index isn't moved here, so the next round treats the following character on its
            // own. With two arguments, "%3" comes out as "%3", its digit copied one round later,
            // and "%0" stays the same way. This also lets names such as %APPDATA% stand in a
            // pattern undoubled, since a letter or a backslash after "%" forms no mark.
            text += c; // a mark without its argument stays as it is
        }
    }
    // Arguments that no mark asked for are left out without an error, so a translation that lacks
    // a mark loses that detail silently. Too few arguments don't fail either: their marks remain
    // visible in the result.
    return text;
}

// Lets a caller go through the whole catalog with both languages side by side, for instance to
// compare the marks of the two texts in a row. The rows come in the order of TTextId, so the index
// in the span is the id's number.
std::span<const TTextCatalog::TRow> TTextCatalog::Rows()
{
    // The array converts to a span of constant rows, which is a pointer and a length and copies no
    // row. The table has static storage, so the view stays valid after the call and can be read
    // from several threads at once.
    return KRows;
}
