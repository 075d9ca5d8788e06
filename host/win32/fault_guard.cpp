#include "host/win32/fault_guard.h"

#include "host/win32/password.h"

#if !defined(__x86_64__)
#error "the procedure guard's frame is written for x86_64"
#endif

namespace {
struct FaultGuardModule {
  bool Installed = false;                              // InstallFaultGuard ran, RemoveFaultGuard not since
  LPTOP_LEVEL_EXCEPTION_FILTER OuterFilter = nullptr;  // the filter before ours; restored on removal
};
FaultGuardModule Guard;

// A structured exception that no one handled. The platform's own handling runs first
// (an attached debugger, else its report), with this filter out of the way since
// UnhandledExceptionFilter calls the top-level filter itself. Unless that resumes the
// program, the running flag is cleared before the process ends, with the fault's code:
// a crash must not exit with a mode's success.
LONG WINAPI FaultGuard(EXCEPTION_POINTERS* pointers) {
  if (Guard.Installed) SetUnhandledExceptionFilter(Guard.OuterFilter);
  const LONG answer = UnhandledExceptionFilter(pointers);
  if (answer == EXCEPTION_CONTINUE_EXECUTION) {
    if (Guard.Installed) SetUnhandledExceptionFilter(FaultGuard);
    return answer;
  }
  SetSaverRunning(false);
  if (answer == EXCEPTION_EXECUTE_HANDLER) ExitProcess(pointers->ExceptionRecord->ExceptionCode);
  return answer;
}

// The exceptions the processor raises for the instruction it ran; the platform's own
// software exceptions, C++ throws and debugger events are not among them.
bool IsProcessorFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_STACK_OVERFLOW:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The language handler of GuardedCall's frame: the platform calls it while it looks for
// a handler, only for an exception that every frame deeper than the procedure's call
// passed on. A fault left to go on from here would reach the platform's callback filter
// and be lost, so the process ends even where the report lets the search go on.
extern "C" EXCEPTION_DISPOSITION QuilloProcedureFaultHandler(EXCEPTION_RECORD* record, void*, CONTEXT* context,
                                                            void*) {
  if (IS_UNWINDING(record->ExceptionFlags) || !IsProcessorFault(record->ExceptionCode)) return ExceptionContinueSearch;
  EXCEPTION_POINTERS pointers = {record, context};
  if (FaultGuard(&pointers) == EXCEPTION_CONTINUE_EXECUTION) return ExceptionContinueExecution;
  ExitProcess(record->ExceptionCode);  // the flag is cleared already
}

// GCC has no __try: the frame is written out, with unwind information naming
// QuilloProcedureFaultHandler as its exception handler.
//   LRESULT QuilloGuardedCall(WNDPROC procedure, HWND, UINT, WPARAM, LPARAM)
// calls procedure(HWND, UINT, WPARAM, LPARAM): its four arguments move down one register,
// the fifth (lParam, on the stack above the caller's 32-byte home area) into r9; 40
// bytes keep the stack 16-byte aligned at the call and give the callee its home area.
extern "C" LRESULT QuilloGuardedCall(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
asm(R"(
  .text
  .p2align 4
  .globl QuilloGuardedCall
  .def QuilloGuardedCall; .scl 2; .type 32; .endef
  .seh_proc QuilloGuardedCall
QuilloGuardedCall:
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  .seh_handler QuilloProcedureFaultHandler, @except
  movq %rcx, %rax
  movq %rdx, %rcx
  movq %r8, %rdx
  movq %r9, %r8
  movq 80(%rsp), %r9
  callq *%rax
  nop
  addq $40, %rsp
  ret
  .seh_endproc
)");

void InstallFaultGuard() {
  if (Guard.Installed) return;
  Guard.OuterFilter = SetUnhandledExceptionFilter(FaultGuard);
  Guard.Installed = true;
}

void RemoveFaultGuard() {
  if (!Guard.Installed) return;
  SetUnhandledExceptionFilter(Guard.OuterFilter);
  Guard = FaultGuardModule{};
}

LRESULT GuardedProcedureCall(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return QuilloGuardedCall(procedure, window, message, wParam, lParam);
}
