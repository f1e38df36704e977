/*
 * The plug-in boundary: every record, code and service slot that passes
 * between the host and a plug-in library. C-compatible; little-endian;
 * the platform's C calling convention.
 *
 * Conventions that hold for every service:
 *  - The first argument is the caller's PluginHandle, except HostQuery (35).
 *  - Booleans are int32_t: -1 true, 0 false; results meaning success are
 *    tested for nonzero. Byte arguments are uint8_t.
 *  - Texts are zero-terminated 8-bit texts and never null; an empty text
 *    is a pointer to a zero byte.
 *  - A block that the host hands out arrives through a `void**` out-argument
 *    that the plug-in set to null before the call; the service's result is
 *    its length in bytes; the block is not terminated unless stated. It is
 *    the host's: the plug-in copies it and gives it back through FreeBuffer.
 *  - Blocks that cross the boundary come from the host's heap (getmemmgr),
 *    so either side may release them.
 *
 * Where the original 32-bit boundary held a pointer in 4 bytes, this one
 * holds it whole; stream positions and offsets are 64-bit so that documents
 * of 2 GiB and more are addressed without truncation.
 */
#ifndef HOSTAPI_PLUGINAPI_H
#define HOSTAPI_PLUGINAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ZqBool; /* -1 true, 0 false */
typedef void* TWindowHandle;
typedef void* TModuleHandle;    /* a module's resource registration */
typedef void* TImageListHandle; /* an image list of the host */

#define ZQ_TRUE ((ZqBool)-1)
#define ZQ_FALSE ((ZqBool)0)

/* ---- host memory manager (host export getmemmgr) ---------------------- */

typedef struct THostMemoryManager {
    void* (*GetMem)(int32_t size);            /* allocate size bytes */
    int32_t (*FreeMem)(void* p);              /* release; 0 = success */
    void* (*ReallocMem)(void* p, int32_t size); /* resize, possibly moving */
} THostMemoryManager;

/* Filled by the host; nonzero means Mgr was filled. */
typedef int32_t (*TGetMemMgr)(THostMemoryManager* mgr);

/* ---- the host program's version resource (host export getversioninfo) -- */

/* The fixed part of a version resource (52 bytes). */
typedef struct TVSFixedFileInfo {
    uint32_t dwSignature; /* 0xFEEF04BD */
    uint32_t dwStrucVersion;
    uint32_t dwFileVersionMS; /* a.b of a.b.c.d, a in the high 16 bits */
    uint32_t dwFileVersionLS; /* c.d */
    uint32_t dwProductVersionMS;
    uint32_t dwProductVersionLS;
    uint32_t dwFileFlagsMask;
    uint32_t dwFileFlags;
    uint32_t dwFileOS;
    uint32_t dwFileType;
    uint32_t dwFileSubtype;
    uint32_t dwFileDateMS;
    uint32_t dwFileDateLS;
} TVSFixedFileInfo;

/* A value of the program's version resource, addressed as the window
 * system's VerQueryValue does (backslashes as they stand): \ gives the
 * fixed part, \StringFileInfo\040904E4\LegalCopyright a zero-terminated
 * text of the block of that language and code page. Null when there is no
 * such value; *len is its length in bytes (a text's terminator included).
 * The value is the host's and lasts as long as the program. */
typedef const void* (*TGetVersionInfo)(const char* subBlock, uint32_t* len);

/* ---- script values and argument blocks -------------------------------- */

enum TValueKind { vkText = 1, vkInteger = 2, vkPointer = 3 };

/* One 16-byte value. vkText: TextLen bytes at Text (zero-terminated in
 * blocks that a plug-in builds). vkInteger: Value. vkPointer: the pointer
 * whole in Pointer and its low 32 bits in TextLen. */
typedef struct TScriptValue {
    uint8_t Kind;
    uint8_t Unused[3];
    int32_t TextLen;
    union {
        const char* Text;
        int64_t Value;
        void* Pointer;
    };
} TScriptValue;

/* Count values follow the 8-byte header. A block that a plug-in builds is
 * 24 + 16 * Count bytes, all zero before it is filled. */
typedef struct TScriptArgs {
    int32_t Count;
    int32_t Reserved;
    /* TScriptValue Values[Count]; */
} TScriptArgs;

enum TScriptResult { srDone = 0, srNotHandled = 1, srCancelled = 2 };
enum TScriptStatus { sfOk = 0, sfArgCount = 1, sfArgKind = 2, sfFailed = 255 };
enum TResultKind { rkText = 1, rkInteger = 2, rkTextOrInteger = 4 };

/* A script function of a plug-in. Result receives a value record that the
 * function allocates through AllocBuffer; the host frees it. */
typedef int32_t (*TScriptProc)(void* reserved, void* context, TScriptArgs* args, TScriptValue** result);

/* One script function, as addfunction hands it out field by field. */
typedef struct TFuncRec {
    const char* Name;
    int32_t MinArgs;
    int32_t MaxArgs; /* -1 = no limit */
    uint8_t Flag;    /* 1 */
    TScriptProc Proc;
    void* Reserved; /* null */
    uint8_t ResultKind; /* TResultKind */
} TFuncRec;

/* ---- menus, settings, queries ------------------------------------------ */

enum TEditorStateFlag { esDocument = 1, esHasData = 2, esBit2 = 4, esSelection = 8 };

typedef struct TEditorState {
    uint32_t Flags;
    uint32_t Reserved;
} TEditorState;

/* OnUpdate: is the item enabled; OnClick: run it, was it done. */
typedef ZqBool (*TMenuCallback)(const TEditorState* state, int32_t id);

enum TMenuPosition { miBefore = 0, miAfter = 1, miFirstChild = 2, miLastChild = 3 };
enum TSettingKind { skData = 0, skText = 1, skDelete = 2 };
enum TSeekOrigin { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

enum THostQueryCode {
    hqScriptCategory = 1,
    hqScriptDescription = 2,
    hqAcquireCategory = 3,
    hqReleaseCategory = 4,
    hqGetCustomTable = 5,
    hqSetCustomTable = 6,
    hqResolveScriptFile = 7,
    hqInterfaceVersion = 8,
    hqScriptField = 9
};

/* Host events delivered through the export event. */
enum THostEvent { evFileUsed = 3, evHostNotify = 7 };

/* ---- the service table -------------------------------------------------- */

typedef void (*TFreeBuffer)(int32_t plugin, void** p);
typedef int32_t (*TConvertText)(int32_t plugin, const void* text, int32_t byteLen, int32_t isWide, int32_t mode,
                                void** buf);
typedef int32_t (*TOpenStream)(int32_t plugin, const char* name, const char* mode);
typedef ZqBool (*TCloseStream)(int32_t plugin, int32_t stream);
typedef int64_t (*TSeekStream)(int32_t plugin, int32_t stream, int64_t offset, int32_t origin);
typedef int32_t (*TReadStream)(int32_t plugin, int32_t stream, void* buffer, int32_t count);
typedef int32_t (*TWriteStream)(int32_t plugin, int32_t stream, const void* buffer, int32_t count);
typedef ZqBool (*TSetStreamIntProperty)(int32_t plugin, int32_t stream, const char* name, int64_t value);
typedef int32_t (*TGetStreamProperty)(int32_t plugin, int32_t stream, const char* name, void** buf);
typedef ZqBool (*TGetStreamIntProperty)(int32_t plugin, int32_t stream, const char* name, int64_t* value);
typedef ZqBool (*TGetViewRowTexts)(int32_t plugin, int32_t stream, int64_t position, void** bufA, void** bufB,
                                   void** bufC, int32_t* lenA, int32_t* lenB, int32_t* lenC);
typedef ZqBool (*TGetViewCellColors)(int32_t plugin, int32_t stream, int64_t position, int64_t rangeStart,
                                     ZqBool isCharColumn, int32_t* foreground, int32_t* background);
typedef int32_t (*TCallFunction)(int32_t plugin, const char* name, void** buf, TScriptArgs* args);
typedef ZqBool (*TCallIntFunction)(int32_t plugin, const char* name, int64_t* value, TScriptArgs* args);
typedef ZqBool (*TExecuteCommand)(int32_t plugin, const char* name, TScriptArgs* args);
typedef int32_t (*TRunProgram)(int32_t plugin, const char* fileName, const char* parameters, const char* directory,
                               int32_t showCmd, ZqBool wait);
typedef ZqBool (*TAddMenuItem)(int32_t plugin, int32_t id, const char* anchor, uint8_t position, const char* caption,
                               const char* hint, const char* name, const char* bitmap, TMenuCallback onUpdate,
                               TMenuCallback onClick, ZqBool menuFlag, TModuleHandle module);
typedef ZqBool (*TRemoveMenuItem)(int32_t plugin, int32_t id, const char* anchor, uint8_t position,
                                  TModuleHandle module);
typedef ZqBool (*TProgress)(int32_t plugin, int32_t percent);
typedef int32_t (*TEnableUpdates)(int32_t plugin, ZqBool enable);
typedef int32_t (*TRestoreWindow)(int32_t plugin, TWindowHandle wnd, const char* name);
typedef int32_t (*TSaveWindow)(int32_t plugin, TWindowHandle wnd, const char* name, int32_t windowState,
                               ZqBool visible);
typedef ZqBool (*TGetVariableType)(int32_t plugin, int32_t varId, uint8_t* kind);
typedef int32_t (*TGetVariableText)(int32_t plugin, int32_t varId, void** buf);
typedef ZqBool (*TGetVariableInt)(int32_t plugin, int32_t varId, int64_t* value);
typedef ZqBool (*TSetVariableText)(int32_t plugin, int32_t varId, const char* text, int32_t len);
typedef ZqBool (*TSetVariableInt)(int32_t plugin, int32_t varId, int64_t value);
typedef int32_t (*TShowHelp)(int32_t plugin, const char* helpFile, const char* keyword);
typedef ZqBool (*TGetCommonImage)(int32_t plugin, int32_t imageId, TImageListHandle* imageList, int32_t* index1,
                                  int32_t* index2);
typedef intptr_t (*THostQuery)(int32_t code, intptr_t p1, intptr_t p2);
typedef int32_t (*TWriteSetting)(int32_t plugin, uint8_t kind, const char* section, const char* name,
                                 const void* data, int32_t len);
typedef int32_t (*TReadSetting)(int32_t plugin, uint8_t kind, const char* section, const char* name, void** buf);
typedef int32_t (*TGetParameter)(int32_t plugin, int32_t index, void** buf);
typedef int32_t (*TScriptAttach)(int32_t plugin, int32_t value);
typedef int32_t (*TSetScriptError)(int32_t plugin, const char* text, int32_t len);
typedef int32_t (*TIsSameScript)(int32_t plugin, void* scriptRef, void* context);
typedef void* (*TGetScriptRef)(int32_t plugin, void* context);
typedef int32_t (*TCallScriptProc)(int32_t plugin, void* scriptRef, const char* procName);
typedef void (*TAllocBuffer)(int32_t plugin, void** p, int32_t size);
typedef void (*TUnusedService)(void);

/* 45 slots in fixed order; slot n sits at n pointer widths. */
typedef struct THostServices {
    TFreeBuffer FreeBuffer;                     /*  0 */
    TConvertText ConvertText;                   /*  1 */
    TUnusedService Unused2;                     /*  2 */
    TOpenStream OpenStream;                     /*  3  handle, 0 = refused */
    TCloseStream CloseStream;                   /*  4 */
    TSeekStream SeekStream;                     /*  5  new position */
    TReadStream ReadStream;                     /*  6  bytes read */
    TWriteStream WriteStream;                   /*  7  bytes written */
    TUnusedService Unused8;                     /*  8 */
    TSetStreamIntProperty SetStreamIntProperty; /*  9 */
    TGetStreamProperty GetStreamProperty;       /* 10  host block: text value */
    TGetStreamIntProperty GetStreamIntProperty; /* 11 */
    TGetViewRowTexts GetViewRowTexts;           /* 12  host blocks A, B, C */
    TGetViewCellColors GetViewCellColors;       /* 13 */
    TCallFunction CallFunction;                 /* 14  host block: text result; may raise */
    TCallIntFunction CallIntFunction;           /* 15  may raise */
    TExecuteCommand ExecuteCommand;             /* 16  may raise */
    TRunProgram RunProgram;                     /* 17  0 = success */
    TAddMenuItem AddMenuItem;                   /* 18 */
    TRemoveMenuItem RemoveMenuItem;             /* 19 */
    TUnusedService Unused20;                    /* 20 */
    TUnusedService Unused21;                    /* 21 */
    TProgress Progress;                         /* 22  0 = the user cancelled */
    TEnableUpdates EnableUpdates;               /* 23 */
    TUnusedService Unused24;                    /* 24 */
    TRestoreWindow RestoreWindow;               /* 25 */
    TSaveWindow SaveWindow;                     /* 26 */
    TGetVariableType GetVariableType;           /* 27 */
    TGetVariableText GetVariableText;           /* 28  host block; -1 = failure */
    TGetVariableInt GetVariableInt;             /* 29 */
    TSetVariableText SetVariableText;           /* 30 */
    TSetVariableInt SetVariableInt;             /* 31 */
    TShowHelp ShowHelp;                         /* 32 */
    TGetCommonImage GetCommonImage;             /* 33  the list stays the host's */
    TUnusedService Unused34;                    /* 34 */
    THostQuery HostQuery;                       /* 35  no plug-in handle */
    TWriteSetting WriteSetting;                 /* 36 */
    TReadSetting ReadSetting;                   /* 37  host block; -1 = not found */
    TGetParameter GetParameter;                 /* 38  index 0: count; else host block */
    TScriptAttach ScriptAttach;                 /* 39 */
    TSetScriptError SetScriptError;             /* 40 */
    TIsSameScript IsSameScript;                 /* 41  Boolean in the low byte */
    TGetScriptRef GetScriptRef;                 /* 42  host block, FreeBuffer when done */
    TCallScriptProc CallScriptProc;             /* 43  failures arrive as exceptions */
    TAllocBuffer AllocBuffer;                   /* 44  host block of size bytes */
} THostServices;

#define ZQ_HOST_SERVICE_COUNT 45

/* ---- the plug-in exports ------------------------------------------------ */

typedef int32_t (*TPluginInfo)(char* dest, int32_t size);
typedef uint8_t (*TPluginScript)(void);
typedef ZqBool (*TPluginSaveCfg)(void);
typedef ZqBool (*TPluginLoadCfg)(void);
typedef void (*TPluginEvent)(int32_t code, const char* data, int32_t param);
typedef ZqBool (*TPluginConf)(int32_t query, void* p);
typedef int32_t (*TPluginVersion)(void);
typedef ZqBool (*TPluginDone)(void);
typedef ZqBool (*TPluginInit)(TWindowHandle hostWindow, int32_t pluginHandle, uint8_t* eventMask,
                              const char* languageExt, const THostServices* services);
typedef ZqBool (*TPluginAddFunction)(int32_t index, char* nameBuf, int32_t nameBufSize, int32_t* minArgs,
                                     int32_t* maxArgs, uint8_t* flag, TScriptProc* proc, void** reserved,
                                     uint8_t* resultKind);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(sizeof(TVSFixedFileInfo) == 52);
static_assert(sizeof(TScriptValue) == 16);
static_assert(offsetof(TScriptValue, Kind) == 0);
static_assert(offsetof(TScriptValue, TextLen) == 4);
static_assert(offsetof(TScriptValue, Text) == 8);
static_assert(offsetof(TScriptValue, Value) == 8);
static_assert(sizeof(TScriptArgs) == 8);
static_assert(sizeof(TEditorState) == 8);
static_assert(sizeof(THostMemoryManager) == 3 * sizeof(void*));
static_assert(sizeof(THostServices) == ZQ_HOST_SERVICE_COUNT * sizeof(void*));
static_assert(offsetof(THostServices, OpenStream) == 3 * sizeof(void*));
static_assert(offsetof(THostServices, CallFunction) == 14 * sizeof(void*));
static_assert(offsetof(THostServices, AddMenuItem) == 18 * sizeof(void*));
static_assert(offsetof(THostServices, Progress) == 22 * sizeof(void*));
static_assert(offsetof(THostServices, GetVariableType) == 27 * sizeof(void*));
static_assert(offsetof(THostServices, HostQuery) == 35 * sizeof(void*));
static_assert(offsetof(THostServices, GetParameter) == 38 * sizeof(void*));
static_assert(offsetof(THostServices, AllocBuffer) == 44 * sizeof(void*));

/* The values of a block, directly behind its header. */
inline TScriptValue* ScriptArgValues(TScriptArgs* args) {
    return reinterpret_cast<TScriptValue*>(reinterpret_cast<char*>(args) + sizeof(TScriptArgs));
}
inline const TScriptValue* ScriptArgValues(const TScriptArgs* args) {
    return reinterpret_cast<const TScriptValue*>(reinterpret_cast<const char*>(args) + sizeof(TScriptArgs));
}
#endif

#endif /* HOSTAPI_PLUGINAPI_H */
