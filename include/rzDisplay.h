/* rzDisplay: fast display of camera and machine-vision images in a window.
 *
 * Plain C interface over opaque handles. A host either creates an engine on a
 * window of its own (rzDispInit) or asks for a display window that the library
 * runs on a thread of its own (rzDispWindowCreate, rzDispWindowShow).
 *
 * The engine never copies the host's pixels: they must stay valid and unchanged
 * until the next image is handed in or the engine is destroyed.
 */
#ifndef RZDISPLAY_H
#define RZDISPLAY_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
class TImageDisplay;
struct TDisplayWindow;
#else
typedef struct TImageDisplay TImageDisplay;
typedef struct TDisplayWindow TDisplayWindow;
#endif

/* Engine format codes: the format argument of rzDispSetImageEx. */
typedef enum TDisplayFormat {
    dfDib = 0,                   /* pixels as a device-independent bitmap stores them */
    dfPlanar3x8 = 1,             /* three byte planes: blue, green, red */
    dfMono = 2,                  /* grey: bytes, or 16-bit words above 8 bits per pixel */
    dfYuv422Yuyv = 3,            /* packed 4:2:2, Y0 U Y1 V (20 bpp: 10-bit samples in words) */
    dfYuv422Planar = 4,          /* planar 4:2:2: Y, U, V planes */
    dfBgr3x16 = 5,               /* three 16-bit words per pixel: blue, green, red */
    dfYuv422Uyvy = 6,            /* packed 4:2:2, U Y0 V Y1 */
    dfMono12PackedHighFirst = 7, /* 12-bit grey, two pixels in three bytes */
    dfRgb24 = 8,                 /* bytes red, green, blue */
    dfYuv444Uyv = 9,             /* packed 4:4:4, U Y V */
    dfYuv444Yuv = 10,            /* packed 4:4:4, Y U V */
    dfRgb101010 = 11,            /* 32-bit word: blue 20-29, green 10-19, red 0-9 */
    dfMono12PackedLowFirst = 12  /* 12-bit grey, two pixels in three bytes */
} TDisplayFormat;

typedef enum TDisplayMode {
    dmGdiStretch = 0,
    dmGdiCopy = 1,
    dmKeyColorFill = 2,
    dmDirectDrawFullScreen = 3
} TDisplayMode;

typedef enum TInterpolationMode {
    imNone = 0,
    imLinear = 1,
    imCubic = 2,
    imNearestNeighbour = 3
} TInterpolationMode;

typedef enum TDisplayError {
    deNone = 0,
    deOutOfMemory = 1, /* also: a drawing before any image was handed in */
    deDrawFailed = 2,
    deNoWindow = 3, /* also rzDispGetError's result for a null handle */
    deReserved = 4,
    deFullScreenFailed = 5
} TDisplayError;

/* Called in display mode 0 with the memory DC the picture was drawn into, before it
 * reaches the window. The result is ignored. */
typedef int (*TOverlayCallback)(HDC dc, HWND window, int32_t srcX, int32_t srcY, int32_t srcW,
                                int32_t srcH, int32_t dstX, int32_t dstY, int32_t dstW,
                                int32_t dstH, void* userData);

/* ---- display engine ---- */
TImageDisplay* rzDispInit(HWND window);
void rzDispClear(TImageDisplay* display);
uint32_t rzDispGetError(TImageDisplay* display);
void rzDispSetBitmapRectangle(TImageDisplay* display, int32_t x, int32_t y, int32_t width,
                              int32_t height);
void rzDispSetDisplayMode(TImageDisplay* display, uint32_t mode);
void rzDispSetDisplayRectangle(TImageDisplay* display, int32_t x, int32_t y, int32_t width,
                               int32_t height);
uint32_t rzDispGetDisplayMode(TImageDisplay* display);
void rzDispSetOverlayCallbackFunction(TImageDisplay* display, TOverlayCallback callback,
                                      void* userData);
/* Second name of rzDispSetImage. */
void rzDispSetWindow(TImageDisplay* display, void* pixels, uint32_t width, uint32_t height,
                     int32_t bitsPerPixel, int32_t linePitch);
void rzDispGetImage(TImageDisplay* display, void** bits, uint32_t* width, uint32_t* height,
                    uint32_t* bitsPerPixel, uint32_t* pitch);
void rzDispSetImage(TImageDisplay* display, void* pixels, uint32_t width, uint32_t height,
                    int32_t bitsPerPixel, int32_t linePitch);
void rzDispUpdate(TImageDisplay* display);
void rzDispSetWindowHandle(TImageDisplay* display, HWND window);
void rzDispDeinit(TImageDisplay** display);
void rzDispSetBackgroundBrush(TImageDisplay* display, HBRUSH brush);
void rzDispSetDDrawOverlayKeyColor(TImageDisplay* display, COLORREF color);
void rzDispSetImageEx(TImageDisplay* display, void** planes, uint64_t planeCount, uint32_t format,
                      uint32_t width, uint32_t height, int32_t bitsPerPixel, int32_t linePitch);
/* Second name of rzDispSetInterpolationMode. */
void rzSetInterpolationMode(TImageDisplay* display, uint32_t mode);
void rzDispSetInterpolationMode(TImageDisplay* display, uint32_t mode);
HWND rzDispGetWindowHandle(TImageDisplay* display);
uint32_t rzDispGetInterpolationMode(TImageDisplay* display);
int32_t rzDispGetShift(TImageDisplay* display);
void rzDispSetShift(TImageDisplay* display, int32_t shift);
int32_t rzDispGetAppliedShift(TImageDisplay* display);

/* ---- image-buffer records ---- */
/* Laid out by the host; only the fields named here are read. */
typedef struct ImageBufferChannel {
    int32_t byteOffset; /* offset of the channel's first byte from pixelBase */
    uint32_t lineBytes; /* bytes per line */
    uint8_t reserved[8196];
} ImageBufferChannel;

typedef struct ImageBufferRecord {
    uint32_t reserved0;
    uint32_t height;
    uint32_t width;
    int32_t bufferFormatCode;
    uint8_t reserved16[8];
    void* pixelBase;
    uint8_t reserved32[8];
    const ImageBufferChannel* channelTable;
} ImageBufferRecord;

void rzDispConvertFormat(int32_t code, uint32_t* format, uint32_t* bitsPerPixel);
void rzDispSetImageFromImageBuffer(TImageDisplay* display, const ImageBufferRecord* record);

/* ---- display window ---- */
typedef void (*TDisplayWindowMessageHandler)(TDisplayWindow* window, uint32_t message,
                                             uint64_t wParam, uint64_t lParam);

TDisplayWindow* rzDispWindowCreate(const char* name);
void rzDispWindowDestroy(TDisplayWindow* window);
void rzDispWindowShow(TDisplayWindow* window);
HWND rzDispWindowGetWindowHandle(TDisplayWindow* window);
TImageDisplay* rzDispWindowGetDisplayHandle(TDisplayWindow* window);
int32_t rzDispWindowSetRefreshTime(TDisplayWindow* window, int32_t milliseconds);
void rzDispWindowSetMessageHandler(TDisplayWindow* window, TDisplayWindowMessageHandler handler);
TDisplayWindowMessageHandler rzDispWindowGetMessageHandler(TDisplayWindow* window);

/* Older names of the display-window functions. */
TDisplayWindow* rzInitDisplayWindow(const char* name);
void rzDestroyImageWindow(TDisplayWindow* window);
void rzShowDisplayWindow(TDisplayWindow* window);
HWND rzGetDisplayWindowHWnd(TDisplayWindow* window);
TImageDisplay* rzGetDisplayStructure(TDisplayWindow* window);
int32_t rzSetDisplayWindowRefreshTime(TDisplayWindow* window, int32_t milliseconds);
void rzInstallPreProcHandler(TDisplayWindow* window, TDisplayWindowMessageHandler handler);

#ifdef __cplusplus
}
#endif

#endif /* RZDISPLAY_H */
