/*
 * Holds the command table and the three ways to reach it: the whole table as a span, one row by
 * its typed name, and the row of the scheduled run. A row joins the texts shown to the user with
 * the options its arguments are checked against and the function that does the work. The rows are
 * constant and live as long as the program, so callers get views, pointers and references into the
 * table and own nothing. The scheduled run is kept apart by a flag in its row, which the two
 * lookups read in opposite ways.
 */
#include "Commands.h"
#include "TextHelpers.h"

// To add a command: declare its function in Commands.h and add one row here. Its --help, the manual
// page and the shell completion are made from the row.
namespace {

// Rows are filled by position, in the order of the fields of Command, so a field can be left out
// only when all those after it are left out too. Most rows stop at the function and so complete a
// project file, have no actions and are found by name. The "/auto" row spells out
// Completes::Nothing and nullptr just to reach the final true, and "set" keeps an empty {} for its
// options because the function comes after them. Exactly one row should carry that true. Names
// must differ by more than letter case, or the later row can't be found by name.
const Command commands[] = {
    {"show",
     "PROJECT.prj",
     "print every setting of a project file",
     "Prints every setting of a project file as NAME=VALUE lines, under the names \"quorvel set\" takes;\n"
     "lists one line per entry as NAME[i]=VALUE. Passwords are shown as \"(set)\" when one is set.\n"
     "Control characters in paths are shown as \\xHH.\n"
     "\nExit codes: 0 shown, 1 the file could not be read or is no project file, 2 wrong usage.",
     {{"--json", nullptr, "the same as one JSON object: flags true/false, numbers, texts, lists as arrays"},
      {"--files", nullptr, "only the article files, one full path a line, in build order"}},
     &runShowCommand},
    {"build",
     "PROJECT.prj",
     "build the project's site and save where its directory ended",
     "Builds the site as \"Process All Files Now!\" does and saves the project, so that the next build goes\n"
     "on filling the last directory page. On a terminal it shows the Summary and asks before it replaces an\n"
     "article page, and one line shows how far the build (and the upload) got, how fast and how long is\n"
     "left; elsewhere each step is one plain line. At the end one summary goes to standard output: the\n"
     "build, with the folder the pages are in, then the upload, then the time taken. A build whose upload\n"
     "fails or is stopped does not save the project, so that the next build makes the same pages again;\n"
     "\"quorvel upload\" sends them without building.\n"
     "\nExit codes: 0 done, 1 failed or stopped (the cause is on standard error), 2 wrong usage.",
     {{"--yes", nullptr, "do not show the Summary"},
      {"--overwrite", "ask|all|skip", "answer \"File Already Exists\" (all when no terminal is attached)", false,
       "ask|all|skip"},
      {"--no-save", nullptr, "leave the project file alone"},
      {"--upload", nullptr,
       "as \"Process And Upload All Files Now!\": upload after the build, or register the project for "
       "scheduled publishing when chkEnableSchedule is on"},
      {"--changed-only", nullptr, "with --upload: send only pages that changed since they were last sent"},
      {"--verbose", nullptr, "with --upload: print the FTP conversation (or the SFTP operations) on standard error"},
      {"--quiet", nullptr, "print no progress and no steps, only warnings, errors and the summary"},
      {"--json", nullptr, "print the summary as one JSON object (pages written, left, uploaded, failed, seconds)"}},
     &runBuildCommand},
    {"upload",
     "PROJECT.prj",
     "send what the output folder holds to the project's server (FTP or SFTP), without building",
     "Sends what the project's output folder holds to its server, as the upload after a build does,\n"
     "without building: after a \"build --upload\" whose upload failed or was stopped (that build left the\n"
     "project as it was, and its pages in the output folder). Every file directly in the folder goes, the\n"
     "article pages and the user's own files first, then the directory pages, the linked page, the sitemap\n"
     "and the feed; each is put under a temporary name and renamed. One line on standard output says how\n"
     "many were sent.\n"
     "\nExit codes: 0 every file sent, 1 failed (the cause is on standard error), 2 wrong usage.",
     {{"--changed-only", nullptr, "send only the files that changed since they were last sent"},
      {"--verbose", nullptr, "print the FTP conversation on standard error"}},
     &runUploadCommand},
    {"test-connection",
     "PROJECT.prj",
     "log in to the project's FTP or SFTP server and change into its directory",
     "Does what \"Test This Connection\" does, with the project's FTP settings (by SFTP when its Protocol\n"
     "says so: the host key is checked against ~/.ssh/known_hosts and the project's TrustedHostKey).\n"
     "\nExit codes: 0 the connection works, 1 it does not (the cause is on standard error), 2 wrong usage.",
     {{"--trust", "FINGERPRINT",
       "trust the server's certificate with this SHA-256 fingerprint (64 hexadecimal digits, colons allowed), "
       "or by SFTP its host key (SHA256:...), and save it in the project when the connection works with it"},
      {"--verbose", nullptr, "print the FTP conversation on standard error"}},
     &runTestConnectionCommand},
    {"/auto",
     "",
     "publish the next share of every scheduled project",
     "The scheduled run: publishes the next share of every project registered in Schedule.ini, rebuilds\n"
     "those sites and uploads what the server lacks; every problem goes into Errors.txt in the data folder\n"
     "and onto standard error. It starts for an argument that is \"/auto\" in any letter case (or, when\n"
     "no file of that name exists, one that begins with it, such as \"/AutoUpload\"), never for a path that\n"
     "only holds it, and never together with --help or --version. Other arguments are passed over: a\n"
     "scheduler's command line may carry anything. \"quorvel schedule install\" makes the system start it.\n"
     "\nExit codes: 0 every project's turn went well, 1 one failed (see Errors.txt) or the run could not\n"
     "start.",
     {{"--wait", "SECONDS", "wait this long for another scheduled run to end (default 60)"},
      {"--verbose", nullptr, "print the FTP conversation on standard error"},
      {"--quiet", nullptr, "print only problems, not the closing line"}},
     &runAutoCommand,
     Completes::Nothing,
     nullptr,
     true},
    {"serve",
     "PROJECT.prj",
     "preview the site in a browser, built again on every change",
     "Builds the project's site into a private preview folder and serves it at http://127.0.0.1:PORT/\n"
     "until stopped (Ctrl+C). The output folder is copied into the preview first, so the preview shows\n"
     "what the next build would make; the project file, the output folder, the server and the schedule\n"
     "are never changed. When an article, a template, the linked page or the project file changes, the\n"
     "preview is built again and an open page loads the new build by itself.\n"
     "\nExit codes: 1 the preview could not start, 2 wrong usage.",
     {{"--port", "N", "listen on port N (default: a free port, printed at the start)"},
      {"--open", nullptr, "open the preview in the web browser"},
      {"--bind", "ADDRESS", "listen on another address than 127.0.0.1 (other machines can then see it)"},
      {"--drip", "N", "show the site as the next N scheduled turns will have published it"}},
     &runServeCommand},
    {"new",
     "PROJECT.prj [NAME=VALUE...] [PASSWORD-NAME...]",
     "make a project file with a new project's settings",
     "Makes a project file with every setting at the value of a new project in the window, then applies the\n"
     "options and NAME=VALUE settings (as \"quorvel set\" takes them). \".prj\" is added to a name without an\n"
     "extension. An existing file is left alone unless --force is given. Paths given to the options are\n"
     "stored as full paths.\n"
     "\nExit codes: 0 made, 1 failed, 2 wrong usage.",
     {{"--template", "FILE", "the template of the article pages (HTMLTemplate)", false, nullptr, Completes::AnyFile},
      {"--directory-template", "FILE", "the template of the article directory pages (ArticleTemplate)", false, nullptr,
       Completes::AnyFile},
      {"--output", "DIR", "the folder the site is built in (TargetDirectory)", false, nullptr, Completes::Folder},
      {"--articles", "PATH...",
       "article files, folders (their .txt, .md and .doc files) or patterns, up to the next option or setting, as "
       "\"quorvel add\" takes them",
       true, nullptr, Completes::AnyFile},
      {"--starter", nullptr,
       "copy the starter templates that come with the program beside the project file and use them "
       "(unless --template or --directory-template names others)"},
      {"--force", nullptr, "replace an existing project file"}},
     &runNewCommand,
     Completes::Setting},
    {"set",
     "PROJECT.prj NAME=VALUE... [PASSWORD-NAME...]",
     "change settings by the names show prints (checked)",
     "Sets settings of a project file. NAME is a name that \"quorvel show\" prints or the key in the project\n"
     "file (chkEnableSchedule or EnableSchedule, FTPHostname or Hostname), in any letter case. Values are\n"
     "checked as the window checks them:\n"
     "  flags           1, 0, true, false, yes, no\n"
     "  numbers         whole numbers in the setting's range (NrArticles: 1 to 10000, ports: 1 to 65535)\n"
     "  lists           the item's number or its text: comboUploadFrequency=Weekly, FTPProxyType=Site\n"
     "  site address    http:// or https:// and a host\n"
     "  files, folders  a relative path is taken from the project file's folder and stored whole; a folder\n"
     "                  where a file is wanted is refused; a file that is not there yet is taken with a\n"
     "                  warning\n"
     "  texts           kept as given, on one line\n"
     "  FilesToUpdate   the pages whose LATEST block a scheduled run refreshes, separated by \"|\"\n"
     "                  (FilesToUpdate= empties the list; \"quorvel add --latest\" appends)\n"
     "When one NAME=VALUE is refused, nothing is changed. Passwords are never taken from the command line:\n"
     "name FTPPassword, FTPProxyPassword or PrivateKeyPassphrase alone and type it (not shown), or pass it as a\n"
     "line on standard input. Each changed setting is printed as \"quorvel show\" prints it.\n"
     "\nExit codes: 0 set, 1 failed (the project file could not be read or written, or is read-only), 2 wrong\n"
     "usage or a refused NAME=VALUE.",
     {},
     &runSetCommand,
     Completes::Setting},
    {"add",
     "PROJECT.prj PATH...",
     "add article files, folders or patterns to the article list",
     "Appends article files to the end of the project's article list, which is the order of a build. PATH is\n"
     "a file; a folder, for its .txt, .md, .doc, .docx, .odt and .rtf files in the order of the window's file list\n"
     "(by name, any letter case); or a pattern such as \"articles/*.txt\" (quoted, or one the shell left as it\n"
     "was). Files already listed are skipped. When one PATH names no file, nothing is added. Paths are\n"
     "stored in full, as the window stores them.\n"
     "\nExit codes: 0 done, 1 failed (a PATH names nothing, or the project file could not be read or\n"
     "written), 2 wrong usage.",
     {{"--latest", nullptr,
       "add site pages to the pages whose LATEST block a scheduled run refreshes (FilesToUpdate) instead"}},
     &runAddCommand,
     Completes::AnyFile},
    {"remove",
     "PROJECT.prj PATH-OR-NAME...",
     "remove articles from the article list",
     "Removes articles from the project's list, by path or by file name (\"quorvel show PROJECT.prj --files\"\n"
     "lists them). A file name that two listed paths share must be given as a path. When one argument\n"
     "matches nothing, nothing is removed. The files themselves stay where they are.\n"
     "\nExit codes: 0 done, 1 failed, 2 wrong usage.",
     {{"--latest", nullptr, "remove pages from FilesToUpdate instead of articles"}},
     &runRemoveCommand,
     Completes::AnyFile},
    {"restart-directory",
     "PROJECT.prj",
     "make the next build start the directory pages anew",
     "Every build goes on filling the last article directory page of the build before it. This makes the\n"
     "next build start the directory pages anew, at StartIndex, as a new project does: it forgets the last\n"
     "page (LIndex, LHeadline) and the articles carried for it. Pages already built stay as they are. At a\n"
     "terminal it asks first; without --yes and without a terminal nothing is changed.\n"
     "\nExit codes: 0 done, 1 failed or not confirmed, 2 wrong usage.",
     {{"--yes", nullptr, "do not ask"}},
     &runRestartDirectoryCommand},
    {"schedule",
     "list|remove PROJECT.prj|install|uninstall",
     "the schedule list, and the timer that starts /auto",
     "The schedule list (Schedule.ini in the data folder) holds the projects that \"quorvel build\n"
     "PROJECT.prj --upload\" registered while their chkEnableSchedule setting was on. Each start of\n"
     "\"quorvel /auto\" publishes at most one waiting article per due frequency of each project.\n"
     "\n"
     "  list       each registered project: articles waiting per frequency, when each frequency is next\n"
     "             due, how many were published (--json: the same as one JSON object)\n"
     "  remove     drops a project from the list (its waiting articles are not published)\n"
     "  install    makes the system start \"quorvel /auto\" every HOURS hours (default 1; 1 to 24), with the\n"
     "             current data folder: a systemd user timer (~/.config/systemd/user/quorvel-auto.timer and\n"
     "             .service, enabled at once) or a line in your crontab (your other lines are kept).\n"
     "             Without --systemd or --cron: systemd when its user manager is running, else cron.\n"
     "             Installing again replaces what was installed.\n"
     "  uninstall  removes what install wrote, and nothing else (both kinds unless one is named)\n"
     "\nExit codes: 0 done, 1 failed (the cause is on standard error), 2 wrong usage.",
     {{"--json", nullptr, "list: print the list as one JSON object"},
      {"--every", "HOURS", "install: start the run every HOURS hours"},
      {"--systemd", nullptr, "install, uninstall: a systemd user timer"},
      {"--cron", nullptr, "install, uninstall: a crontab line"}},
     &runScheduleCommand,
     Completes::ProjectFile,
     "list|remove|install|uninstall"},
};

} // namespace

// Gives the rows in table order, the "/auto" row included, so a caller that wants only commands
// found by name has to look at byAutoArgument itself. The suggestions for a mistyped command draw
// on this full list. The span stays valid until the program ends and may be kept.
std::span<const Command> commandTable()
{
    // The array converts to a span that takes its length from the array type, so a new row is
    // counted without a number to keep in step.
    return commands;
}

// Takes one argument, not the command line: runCommandLine passes the first argument, or the
// second after "help". The result points into the table, so it must not be deleted and needs no
// copy.
const Command* findNamedCommand(const QString& argument)
{
    // Walks the rows by reference, which matters here: with a copy in c, the address returned
    // below would be that of a local variable, gone after the return. A linear search is enough
    // for a table this short that is searched once or twice per start.
    for (const Command& c : commands) {
        // The whole name has to match, in any letter case: "SHOW" finds "show", while "sho" finds
        // nothing and can end as an unknown command. The flag is tested first, so for "/auto" the
        // search gives nullptr and runCommandLine goes on to autoArgumentIndex, which applies the
        // rules for that argument. Without the flag test, "/auto" given first would be run here as
        // a named command and pass those rules by. The name is widened from Latin-1, so command
        // names in the table should stay plain ASCII.
        if (!c.byAutoArgument && TextHelpers::equalsCaseBlind(argument, QString::fromLatin1(c.name))) {
            // The first match wins, and the caller reads both the texts and the function to run
            // from this same row.
            return &c;
        }
    }
    // An ordinary outcome, not an error: nothing is printed, and the caller decides what comes
    // next. For a first argument that is the remaining checks in runCommandLine, and for "help
    // NAME" the general help. Callers must test for nullptr before they use the result.
    return nullptr;
}

// Returns a reference, since the row is taken to be there: callers use it without a test, both to
// start the scheduled run and to print its help. It takes no argument, because recognising "/auto"
// on the command line is done before the call.
const Command& autoCommand()
{
    // Searches rather than using a fixed index, so rows can be added or moved, which also changes
    // the order in the help, without touching this function.
    for (const Command& c : commands) {
        // Goes by the flag and not by the name, the exact counterpart of the test in
        // findNamedCommand, so a row is reachable through one of the two lookups and not both. If
        // two rows had the flag, the first would be returned and the second could be reached by
        // neither.
        if (c.byAutoArgument) {
            return c;
        }
    }
    // Holds only while a row of the table has byAutoArgument set. Getting here is undefined
    // behaviour, not a reported error, so whoever removes the "/auto" row, or drops the last value
    // in it, must change this function and its callers as well. The compiler does not notice such
    // a change: the flag defaults to false, and the shortened row still compiles.
    Q_UNREACHABLE();
}
