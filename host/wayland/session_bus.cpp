#include "host/wayland/session_bus.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/escape_controls.h"
#include "host/linux/linux_run.h"

namespace {
constexpr const char* DbusName = "org.freedesktop.DBus";
constexpr const char* DbusPath = "/org/freedesktop/DBus";
constexpr const char* ScreenSaverName = "org.freedesktop.ScreenSaver";
// Browsers and players call the first; some older clients the second.
constexpr const char* ScreenSaverPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr const char* MutterName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* MutterPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* SessionManagerName = "org.gnome.SessionManager";
constexpr const char* SessionManagerPath = "/org/gnome/SessionManager";
// GsmInhibitorFlag: the session must not be marked idle.
constexpr uint32_t SessionManagerIdleFlag = 8;
constexpr const char* LogindName = "org.freedesktop.login1";
constexpr const char* LogindSessionInterface = "org.freedesktop.login1.Session";
// A call to another program: long enough for a loaded machine, short enough that the
// watcher never hangs on a peer that hung.
constexpr uint64_t CallTimeoutMicroseconds = 2000000;
// Each inhibit costs memory: a client that loops on Inhibit is refused past this.
constexpr size_t MaxInhibits = 4096;

// One inhibit of our service.
struct Inhibit {
  uint32_t Cookie;     // never 0
  std::string Sender;  // the unique bus name of the caller that made it
};

// A caller that holds inhibits, followed until it leaves the bus. Only these callers'
// NameOwnerChanged are asked for, so other programs coming and going never wake the
// watcher.
struct Caller {
  std::string Name;   // its unique bus name
  sd_bus_slot* Gone;  // the match of its NameOwnerChanged
};

// What a callback will be told, queued by the handlers and told after sd_bus_process,
// so that a callback may call back into this module.
enum class EventKind { Idle, Active, Inhibit, Activity, Locked };
struct Event {
  EventKind Kind;
  bool Value;  // held, locked
};

struct SessionBusModule {
  sd_bus* Session = nullptr;                 // the session bus; null when not open
  sd_bus* System = nullptr;                  // the system bus, while logind is followed
  SessionBusCallbacks Callbacks = {};        // the watcher's
  std::vector<Event> Pending;                // events not yet told
  // NameOwnerChanged of org.gnome.SessionManager and org.gnome.Mutter.IdleMonitor.
  sd_bus_slot* OwnerChanges[2] = {};
  // GNOME's idle monitor.
  sd_bus_slot* WatchFiredMatch = nullptr;    // the WatchFired match, made with the first watch
  std::string MutterOwner;                   // the unique name that owns the monitor, as last asked
  uint32_t IdleWatch = 0;                    // the armed idle watch's id, 0 when none
  uint32_t ActiveWatch = 0;                  // the armed user-active watch's id, 0 when none
  // Our org.freedesktop.ScreenSaver service.
  bool Owned = false;                        // we own the name
  sd_bus_slot* Objects[2] = {};              // the vtables on both paths
  std::vector<Inhibit> Inhibits;             // the inhibits held, in order made
  std::vector<Caller> Callers;               // the callers that hold them
  uint32_t NextCookie = 1;                   // the next cookie tried
  bool SaverActive = false;                  // what GetActive answers
  // GNOME's session manager.
  sd_bus_slot* InhibitorSignals[2] = {};     // InhibitorAdded, InhibitorRemoved matches
  sd_bus_slot* InhibitedQuery = nullptr;     // the IsInhibited call awaiting its reply
  bool SessionInhibited = false;             // its last answer; false while it is absent
  bool LastHeld = false;                     // InhibitHeld() as last told
  // logind.
  sd_bus_slot* LockMatch = nullptr;          // PropertiesChanged of our session
  std::string SessionPath;                   // our session's object
  int Locked = -1;                           // LockedHint: 1, 0, -1 unknown
};
SessionBusModule Bus;

// Every line starts as the program's other lines do.
constexpr const char* Prefix = "quillomarent: ";

std::string ErrorText(const char* what, int r, const sd_bus_error* error) {
  std::string line = std::string(Prefix) + what;
  line += ": ";
  // A peer's message is another program's text.
  line += (error != nullptr && sd_bus_error_is_set(error) && error->message != nullptr) ? EscapeControls(error->message)
                                                                                     : strerror(-r);
  return line;
}

bool HeldNow() { return !Bus.Inhibits.empty() || Bus.SessionInhibited; }
void NoteHeld() {
  bool held = HeldNow();
  if (held == Bus.LastHeld) return;
  Bus.LastHeld = held;
  Bus.Pending.push_back({EventKind::Inhibit, held});
}

// --- GNOME's session manager --------------------------------------------------------

int OnInhibitedReply(sd_bus_message* reply, void*, sd_bus_error*) {
  Bus.InhibitedQuery = sd_bus_slot_unref(Bus.InhibitedQuery);
  int inhibited = 0;
  // An error (the manager gone meanwhile) counts as no inhibit.
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "b", &inhibited) < 0)
    inhibited = 0;
  Bus.SessionInhibited = inhibited != 0;
  NoteHeld();
  return 0;
}

// Asks IsInhibited again; an earlier question still unanswered is dropped, as its answer
// would be older.
void AskSessionInhibited() {
  Bus.InhibitedQuery = sd_bus_slot_unref(Bus.InhibitedQuery);
  int r = sd_bus_call_method_async(Bus.Session, &Bus.InhibitedQuery, SessionManagerName, SessionManagerPath,
                                   SessionManagerName, "IsInhibited", OnInhibitedReply, nullptr, "u",
                                   SessionManagerIdleFlag);
  if (r < 0) {
    Bus.SessionInhibited = false;
    NoteHeld();
  }
}

// Anyone may send a signal of this name; it only makes us ask the manager itself.
int OnInhibitorSignal(sd_bus_message*, void*, sd_bus_error*) {
  AskSessionInhibited();
  return 0;
}

// --- callers and owners coming and going --------------------------------------------

bool HoldsInhibit(const std::string& sender) {
  for (const Inhibit& held : Bus.Inhibits)
    if (held.Sender == sender) return true;
  return false;
}

// Stops following a caller that holds no inhibit any more.
void ForgetCallerIfDone(const std::string& sender) {
  if (HoldsInhibit(sender)) return;
  for (size_t i = 0; i < Bus.Callers.size(); ++i) {
    if (Bus.Callers[i].Name != sender) continue;
    sd_bus_slot_unref(Bus.Callers[i].Gone);
    Bus.Callers.erase(Bus.Callers.begin() + static_cast<long>(i));
    return;
  }
}

void DropInhibitsOf(const char* sender) {
  auto& list = Bus.Inhibits;
  for (size_t i = 0; i < list.size();) {
    if (list[i].Sender == sender)
      list.erase(list.begin() + static_cast<long>(i));
    else
      ++i;
  }
  ForgetCallerIfDone(sender);
  NoteHeld();
}

int OnNameOwnerChanged(sd_bus_message* m, void*, sd_bus_error*) {
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0) return 0;
  if (name[0] == ':' && after[0] == '\0') {
    DropInhibitsOf(name);
  } else if (strcmp(name, SessionManagerName) == 0) {
    if (after[0] != '\0') {
      AskSessionInhibited();
    } else {
      Bus.InhibitedQuery = sd_bus_slot_unref(Bus.InhibitedQuery);
      Bus.SessionInhibited = false;
      NoteHeld();
    }
  } else if (strcmp(name, MutterName) == 0) {
    // A new monitor knows nothing of the old one's watches.
    Bus.MutterOwner = after;
    Bus.IdleWatch = Bus.ActiveWatch = 0;
  }
  return 0;
}

bool HasOwner(const char* name);

// What FollowCaller found.
enum class Follow { Followed, Gone, Refused };
// Follows a caller's leaving the bus from now on: Gone when it has left already (its
// NameOwnerChanged came before the match), Refused when the bus refused the match (the
// daemon caps the matches of a connection).
Follow FollowCaller(const char* sender) {
  for (const Caller& known : Bus.Callers)
    if (known.Name == sender) return Follow::Followed;
  std::string match = std::string("type='signal',sender='") + DbusName + "',path='" + DbusPath + "',interface='" +
                      DbusName + "',member='NameOwnerChanged',arg0='" + sender + "'";
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_match(Bus.Session, &slot, match.c_str(), OnNameOwnerChanged, nullptr) < 0) return Follow::Refused;
  // The match is in place before this question is answered: a leaving from now on sends
  // the signal, one before shows here.
  if (!HasOwner(sender)) {
    sd_bus_slot_unref(slot);
    return Follow::Gone;
  }
  Bus.Callers.push_back({sender, slot});
  return Follow::Followed;
}

bool HasOwner(const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int has = 0;
  int r = sd_bus_call_method(Bus.Session, DbusName, DbusPath, DbusName, "NameHasOwner", &error, &reply, "s", name);
  if (r >= 0 && sd_bus_message_read(reply, "b", &has) < 0) has = 0;
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return r >= 0 && has != 0;
}

std::string OwnerOf(const char* name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* owner = nullptr;
  std::string result;
  if (sd_bus_call_method(Bus.Session, DbusName, DbusPath, DbusName, "GetNameOwner", &error, &reply, "s", name) >= 0 &&
      sd_bus_message_read(reply, "s", &owner) >= 0)
    result = owner;
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return result;
}

// --- GNOME's idle monitor -----------------------------------------------------------

int OnWatchFired(sd_bus_message* m, void*, sd_bus_error*) {
  // Only the monitor's own signal counts: another client could send one of this name.
  const char* sender = sd_bus_message_get_sender(m);
  if (sender == nullptr || Bus.MutterOwner != sender) return 0;
  uint32_t id = 0;
  if (sd_bus_message_read(m, "u", &id) < 0 || id == 0) return 0;
  if (id == Bus.IdleWatch) {
    Bus.Pending.push_back({EventKind::Idle, true});
  } else if (id == Bus.ActiveWatch) {
    // The monitor removes a user-active watch once it fired.
    Bus.ActiveWatch = 0;
    Bus.Pending.push_back({EventKind::Active, true});
  }
  return 0;
}

bool PrepareMutter(std::string* error) {
  if (Bus.Session == nullptr) {
    *error = std::string(Prefix) + "no session bus";
    return false;
  }
  if (Bus.WatchFiredMatch == nullptr) {
    int r = sd_bus_match_signal(Bus.Session, &Bus.WatchFiredMatch, nullptr, MutterPath, MutterName, "WatchFired",
                                OnWatchFired, nullptr);
    if (r < 0) {
      *error = ErrorText("cannot follow GNOME's idle monitor", r, nullptr);
      return false;
    }
  }
  Bus.MutterOwner = OwnerOf(MutterName);
  if (Bus.MutterOwner.empty()) {
    *error = std::string(Prefix) + MutterName + " is not on the session bus";
    return false;
  }
  return true;
}

void RemoveWatch(uint32_t* id) {
  if (*id == 0) return;
  sd_bus_call_method(Bus.Session, MutterName, MutterPath, MutterName, "RemoveWatch", nullptr, nullptr, "u", *id);
  *id = 0;
}

// AddIdleWatch with its interval, or AddUserActiveWatch (interval null); its id into *id.
bool AddWatch(const char* method, const uint64_t* interval, uint32_t* id, std::string* error) {
  sd_bus_error failure = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int r = interval != nullptr ? sd_bus_call_method(Bus.Session, MutterName, MutterPath, MutterName, method,
                                                   &failure, &reply, "t", *interval)
                              : sd_bus_call_method(Bus.Session, MutterName, MutterPath, MutterName, method,
                                                   &failure, &reply, "");
  uint32_t got = 0;
  if (r >= 0) r = sd_bus_message_read(reply, "u", &got);
  if (r < 0) *error = ErrorText((std::string("GNOME's idle monitor refused ") + method).c_str(), r, &failure);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&failure);
  if (r < 0) return false;
  *id = got;
  return true;
}

// --- our org.freedesktop.ScreenSaver --------------------------------------------------

bool CookieInUse(uint32_t cookie) {
  for (const Inhibit& held : Bus.Inhibits)
    if (held.Cookie == cookie) return true;
  return false;
}

int OnInhibit(sd_bus_message* m, void*, sd_bus_error* error) {
  const char *application = nullptr, *reason = nullptr;
  int r = sd_bus_message_read(m, "ss", &application, &reason);
  if (r < 0) return r;
  const char* sender = sd_bus_message_get_sender(m);
  if (sender == nullptr) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "no sender");
  if (Bus.Inhibits.size() >= MaxInhibits)
    return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "too many inhibits");
  switch (FollowCaller(sender)) {
    case Follow::Followed: break;
    case Follow::Gone: return sd_bus_error_set(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER, "the caller has gone");
    case Follow::Refused: return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "too many callers inhibit");
  }
  uint32_t cookie = 0;
  do cookie = Bus.NextCookie++;
  while (cookie == 0 || CookieInUse(cookie));
  Bus.Inhibits.push_back({cookie, sender});
  NoteHeld();
  return sd_bus_reply_method_return(m, "u", cookie);
}

int OnUnInhibit(sd_bus_message* m, void*, sd_bus_error* error) {
  uint32_t cookie = 0;
  int r = sd_bus_message_read(m, "u", &cookie);
  if (r < 0) return r;
  const char* sender = sd_bus_message_get_sender(m);
  for (size_t i = 0; i < Bus.Inhibits.size(); ++i) {
    if (Bus.Inhibits[i].Cookie != cookie) continue;
    if (sender == nullptr || Bus.Inhibits[i].Sender != sender)
      return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "that inhibit is another client's");
    Bus.Inhibits.erase(Bus.Inhibits.begin() + static_cast<long>(i));
    ForgetCallerIfDone(sender);
    NoteHeld();
    return sd_bus_reply_method_return(m, "");
  }
  return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no inhibit has that cookie");
}

int OnGetActive(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "b", static_cast<int>(Bus.SaverActive));
}

int OnSimulateUserActivity(sd_bus_message* m, void*, sd_bus_error*) {
  Bus.Pending.push_back({EventKind::Activity, true});
  return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable ScreenSaverVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("Inhibit", "ss", SD_BUS_PARAM(application_name) SD_BUS_PARAM(reason_for_inhibit), "u",
                             SD_BUS_PARAM(cookie), OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("UnInhibit", "u", SD_BUS_PARAM(cookie), "", , OnUnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("GetActive", "", , "b", SD_BUS_PARAM(active), OnGetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SimulateUserActivity", "", "", OnSimulateUserActivity, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL_WITH_NAMES("ActiveChanged", "b", SD_BUS_PARAM(active), 0),
    SD_BUS_VTABLE_END};

void DropObjects() {
  for (sd_bus_slot*& slot : Bus.Objects) slot = sd_bus_slot_unref(slot);
}

// --- logind ----------------------------------------------------------------------------

void SetLocked(int locked) {
  if (locked == Bus.Locked) return;
  Bus.Locked = locked;
  if (locked >= 0) Bus.Pending.push_back({EventKind::Locked, locked != 0});
}

int OnSessionProperties(sd_bus_message* m, void*, sd_bus_error*) {
  // Only logind itself: the match names it, and the system bus lets no one else own it.
  const char* interface = nullptr;
  if (sd_bus_message_read(m, "s", &interface) < 0 || strcmp(interface, LogindSessionInterface) != 0) return 0;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* property = nullptr;
    if (sd_bus_message_read(m, "s", &property) < 0) return 0;
    if (strcmp(property, "LockedHint") == 0) {
      int locked = 0;
      if (sd_bus_message_read(m, "v", "b", &locked) < 0) return 0;
      SetLocked(locked != 0);
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return 0;
    }
    if (sd_bus_message_exit_container(m) < 0) return 0;
  }
  return 0;
}

void DropSystemBus() {
  Bus.LockMatch = sd_bus_slot_unref(Bus.LockMatch);
  Bus.System = sd_bus_flush_close_unref(Bus.System);
  Bus.SessionPath.clear();
  Bus.Locked = -1;
}

bool ProcessAll(sd_bus* bus) {
  for (;;) {
    int r = sd_bus_process(bus, nullptr);
    if (r < 0) return false;
    if (r == 0) break;
  }
  return sd_bus_is_open(bus) > 0;
}

}  // namespace

bool OpenSessionBus(const SessionBusCallbacks& callbacks, std::string* error) {
  CloseSessionBus();
  Bus.Callbacks = callbacks;
  int r = sd_bus_open_user(&Bus.Session);
  if (r < 0) {
    Bus.Session = nullptr;
    *error = ErrorText("cannot connect to the session bus", r, nullptr);
    return false;
  }
  sd_bus_set_method_call_timeout(Bus.Session, CallTimeoutMicroseconds);
  const char* followed[] = {SessionManagerName, MutterName};
  for (int i = 0; i < 2; ++i) {
    std::string match = std::string("type='signal',sender='") + DbusName + "',path='" + DbusPath + "',interface='" +
                        DbusName + "',member='NameOwnerChanged',arg0='" + followed[i] + "'";
    r = sd_bus_add_match(Bus.Session, &Bus.OwnerChanges[i], match.c_str(), OnNameOwnerChanged, nullptr);
    if (r < 0) {
      *error = ErrorText("the session bus refused a signal match", r, nullptr);
      return false;
    }
  }
  const char* members[] = {"InhibitorAdded", "InhibitorRemoved"};
  for (int i = 0; i < 2; ++i) {
    r = sd_bus_match_signal(Bus.Session, &Bus.InhibitorSignals[i], nullptr, SessionManagerPath, SessionManagerName,
                            members[i], OnInhibitorSignal, nullptr);
    if (r < 0) {
      *error = ErrorText("the session bus refused a signal match", r, nullptr);
      return false;
    }
  }
  if (HasOwner(SessionManagerName)) AskSessionInhibited();
  return true;
}

int SessionBusPollFds(pollfd* fds) {
  int n = 0;
  for (sd_bus* bus : {Bus.Session, Bus.System}) {
    if (bus == nullptr) continue;
    int fd = sd_bus_get_fd(bus);
    int events = sd_bus_get_events(bus);
    if (fd < 0 || events < 0) continue;
    fds[n++] = {.fd = fd, .events = static_cast<short>(events), .revents = 0};
  }
  return n;
}

int SessionBusTimeoutMs() {
  uint64_t soonest = UINT64_MAX;
  for (sd_bus* bus : {Bus.Session, Bus.System}) {
    uint64_t at = UINT64_MAX;
    if (bus != nullptr && sd_bus_get_timeout(bus, &at) >= 0 && at < soonest) soonest = at;
  }
  if (soonest == UINT64_MAX) return -1;
  uint64_t now = uint64_t(MonotonicMicroseconds());
  if (soonest <= now) return 0;
  uint64_t ms = (soonest - now + 999) / 1000;
  return ms > 86400000u ? 86400000 : static_cast<int>(ms);
}

bool DispatchSessionBus() {
  if (Bus.Session == nullptr) return false;
  bool alive = ProcessAll(Bus.Session);
  if (Bus.System != nullptr && !ProcessAll(Bus.System)) DropSystemBus();
  // Told after processing: a callback may arm a watch, which calls the bus.
  std::vector<Event> events;
  events.swap(Bus.Pending);
  const SessionBusCallbacks& c = Bus.Callbacks;
  for (const Event& e : events) {
    switch (e.Kind) {
      case EventKind::Idle:
        if (c.IdleFired != nullptr) c.IdleFired(c.Context);
        break;
      case EventKind::Active:
        if (c.UserActive != nullptr) c.UserActive(c.Context);
        break;
      case EventKind::Inhibit:
        if (c.InhibitChanged != nullptr) c.InhibitChanged(e.Value, c.Context);
        break;
      case EventKind::Activity:
        if (c.ActivityRequested != nullptr) c.ActivityRequested(c.Context);
        break;
      case EventKind::Locked:
        if (c.SessionLocked != nullptr) c.SessionLocked(e.Value, c.Context);
        break;
    }
  }
  return alive;
}

bool MutterIdleMonitorPresent() { return Bus.Session != nullptr && HasOwner(MutterName); }

bool WatchMutterIdle(uint64_t milliseconds, std::string* error) {
  if (milliseconds == 0) {
    *error = std::string(Prefix) + "an idle watch needs a time above 0";
    return false;
  }
  if (!PrepareMutter(error)) return false;
  RemoveWatch(&Bus.IdleWatch);
  return AddWatch("AddIdleWatch", &milliseconds, &Bus.IdleWatch, error);
}

bool WatchMutterUserActive(std::string* error) {
  if (!PrepareMutter(error)) return false;
  if (Bus.ActiveWatch != 0) return true;
  return AddWatch("AddUserActiveWatch", nullptr, &Bus.ActiveWatch, error);
}

int64_t MutterIdleMilliseconds() {
  if (Bus.Session == nullptr) return -1;
  sd_bus_message* reply = nullptr;
  uint64_t idle = 0;
  int r = sd_bus_call_method(Bus.Session, MutterName, MutterPath, MutterName, "GetIdletime", nullptr, &reply, "");
  if (r >= 0) r = sd_bus_message_read(reply, "t", &idle);
  sd_bus_message_unref(reply);
  return r < 0 || idle > uint64_t(INT64_MAX) ? -1 : int64_t(idle);
}

void StopMutterWatches() {
  if (Bus.Session == nullptr) return;
  RemoveWatch(&Bus.IdleWatch);
  RemoveWatch(&Bus.ActiveWatch);
}

ScreenSaverService OwnScreenSaverName(std::string* error) {
  if (Bus.Session == nullptr) {
    *error = std::string(Prefix) + "no session bus";
    return ScreenSaverService::Failed;
  }
  if (Bus.Owned) return ScreenSaverService::Ours;
  for (int i = 0; i < 2; ++i) {
    int r = sd_bus_add_object_vtable(Bus.Session, &Bus.Objects[i], ScreenSaverPaths[i], ScreenSaverName,
                                     ScreenSaverVtable, nullptr);
    if (r < 0) {
      DropObjects();
      *error = ErrorText("cannot serve org.freedesktop.ScreenSaver", r, nullptr);
      return ScreenSaverService::Failed;
    }
  }
  // Flags 0: neither queued behind the owner nor replacing it, and not replaceable.
  int r = sd_bus_request_name(Bus.Session, ScreenSaverName, 0);
  if (r == -EEXIST) {
    DropObjects();
    return ScreenSaverService::Elsewhere;
  }
  if (r < 0 && r != -EALREADY) {
    DropObjects();
    *error = ErrorText("cannot own org.freedesktop.ScreenSaver", r, nullptr);
    return ScreenSaverService::Failed;
  }
  Bus.Owned = true;
  return ScreenSaverService::Ours;
}

bool InhibitHeld() { return HeldNow(); }

void SetSaverActive(bool active) {
  if (active == Bus.SaverActive) return;
  Bus.SaverActive = active;
  if (!Bus.Owned) return;
  for (const char* path : ScreenSaverPaths)
    sd_bus_emit_signal(Bus.Session, path, ScreenSaverName, "ActiveChanged", "b", static_cast<int>(active));
}

LockWatch WatchSessionLock(std::string* error) {
  DropSystemBus();
  int r = sd_bus_open_system(&Bus.System);
  if (r < 0) {
    Bus.System = nullptr;
    *error = ErrorText("the lock state cannot be known: no system bus", r, nullptr);
    return LockWatch::Unknown;
  }
  sd_bus_set_method_call_timeout(Bus.System, CallTimeoutMicroseconds);
  sd_bus_error failure = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* id = getenv("XDG_SESSION_ID");
  if (id != nullptr && id[0] != '\0')
    r = sd_bus_call_method(Bus.System, LogindName, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "GetSession", &failure, &reply, "s", id);
  else
    r = sd_bus_call_method(Bus.System, LogindName, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "GetSessionByPID", &failure, &reply, "u", static_cast<uint32_t>(getpid()));
  const char* path = nullptr;
  if (r >= 0) r = sd_bus_message_read(reply, "o", &path);
  if (r >= 0) Bus.SessionPath = path;
  sd_bus_message_unref(reply);
  if (r < 0) {
    *error = ErrorText("the lock state cannot be known: logind has no session for us", r, &failure);
    sd_bus_error_free(&failure);
    DropSystemBus();
    return LockWatch::Unknown;
  }
  r = sd_bus_match_signal(Bus.System, &Bus.LockMatch, LogindName, Bus.SessionPath.c_str(),
                          "org.freedesktop.DBus.Properties", "PropertiesChanged", OnSessionProperties, nullptr);
  int locked = 0;
  if (r >= 0)
    r = sd_bus_get_property_trivial(Bus.System, LogindName, Bus.SessionPath.c_str(), LogindSessionInterface,
                                    "LockedHint", &failure, 'b', &locked);
  if (r < 0) {
    *error = ErrorText("the lock state cannot be known: logind's LockedHint", r, &failure);
    sd_bus_error_free(&failure);
    DropSystemBus();
    return LockWatch::Unknown;
  }
  // The first value is the state the watcher starts from, not a change to tell.
  Bus.Locked = locked != 0;
  return LockWatch::Watching;
}

int SessionLockedHint() { return Bus.Locked; }

void CloseSessionBus() {
  DropSystemBus();
  if (Bus.Session != nullptr && sd_bus_is_open(Bus.Session) > 0) {
    StopMutterWatches();
    if (Bus.Owned) sd_bus_release_name(Bus.Session, ScreenSaverName);
  }
  DropObjects();
  Bus.WatchFiredMatch = sd_bus_slot_unref(Bus.WatchFiredMatch);
  for (sd_bus_slot*& slot : Bus.OwnerChanges) slot = sd_bus_slot_unref(slot);
  for (Caller& caller : Bus.Callers) sd_bus_slot_unref(caller.Gone);
  Bus.Callers.clear();
  for (sd_bus_slot*& slot : Bus.InhibitorSignals) slot = sd_bus_slot_unref(slot);
  Bus.InhibitedQuery = sd_bus_slot_unref(Bus.InhibitedQuery);
  Bus.Session = sd_bus_flush_close_unref(Bus.Session);
  Bus.Pending.clear();
  Bus.Inhibits.clear();
  Bus.MutterOwner.clear();
  Bus.IdleWatch = Bus.ActiveWatch = 0;
  Bus.Owned = false;
  Bus.SaverActive = false;
  Bus.SessionInhibited = false;
  Bus.LastHeld = false;
  Bus.Callbacks = {};
}
