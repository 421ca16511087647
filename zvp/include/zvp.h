/*
 * zvp.h - the ZVP serial link library.
 *
 * The library owns at most one serial link per process and speaks the ZVP
 * protocol on it: opening, resetting and closing the link, attaching to a
 * target and exchanging request and reply mailboxes with text buffers.
 *
 * Threads: the link state is process-wide and unguarded. At most one thread
 * may call into the library at a time.
 *
 * Memory: the library never allocates for its callers; every mailbox and
 * buffer passed in belongs to the caller.
 *
 * Results: every function returns one of the ZVP_RESULT_ codes below and
 * never anything else.
 */
#ifndef ZVP_H
#define ZVP_H

#include <stdint.h>

#if defined(ZVP_BUILDING_LIBRARY) && defined(_WIN32)
#define ZVP_API __declspec(dllexport)
#elif defined(ZVP_BUILDING_LIBRARY)
#define ZVP_API __attribute__((visibility("default")))
#else
#define ZVP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define ZVP_RESULT_OK 0           /* success */
#define ZVP_RESULT_NOT_ACKED 1    /* the target did not acknowledge a frame or chunk */
#define ZVP_RESULT_ERROR_REPLY 2  /* error reply; major and minor status delivered */
#define ZVP_RESULT_FAILED 3       /* bad argument, no or wrong link, port or transfer error, time-out */
#define ZVP_RESULT_REJECTED 4     /* the reply mailbox carries the rejected bit */

/* Parity codes for ZVP_OpenLink. */
#define ZVP_PARITY_NONE 0
#define ZVP_PARITY_ODD 1
#define ZVP_PARITY_EVEN 2
#define ZVP_PARITY_MARK 3
#define ZVP_PARITY_SPACE 4

/* Stop-bit codes for ZVP_OpenLink. 1.5 stop bits do not exist on Linux's
 * serial drivers, where that code sets 2 stop bits; Windows passes it on. */
#define ZVP_STOP_BITS_1 0
#define ZVP_STOP_BITS_1_5 1
#define ZVP_STOP_BITS_2 2

/*
 * On Windows COM<n> is the system's device \\.\COM<n>; the ports folder
 * below is Linux's.
 *
 * The ports folder, which holds the symbolic links COM1, COM2, ... to serial
 * devices: the folder named by the environment variable ZVP_PORTS_DIR when
 * its value is an absolute path, else $XDG_CONFIG_HOME/zvp/ports (default
 * $HOME/.config/zvp/ports). A program that lets its user name a device
 * directly can link COM1 to it in a private folder and set ZVP_PORTS_DIR
 * before it opens the link. The variable is read at every ZVP_OpenLink.
 */

/* Size of a mailbox in bytes. */
#define ZVP_MAILBOX_SIZE 32

/* Number of mailbox templates of ZVP_InitMbox (indexes 0 to 17). */
#define ZVP_MAILBOX_TEMPLATE_COUNT 18

/* Size in bytes that a caller's replyText buffer of ZVP_ProcessMessage must
 * have. An exchange whose incoming text would exceed it ends with
 * ZVP_RESULT_FAILED, and nothing is written past it. */
#define ZVP_REPLY_TEXT_CAPACITY 32000

/*
 * Opens the link on serial port COM<n>, n being the low 8 bits of `port`.
 * COM<n> is the symbolic link COM<n> in the ports folder whenever that link
 * exists; if its target is
 * missing the port does not exist (there is no fall-back). Only when there is
 * no link, COM<n> is /dev/ttyS<n-1>. Only a terminal device is opened: a
 * regular file, FIFO, directory or /dev/null behind the name counts as a port
 * that does not exist and is left untouched.
 * The port is opened exclusively: a second opener, in this or
 * another process, is refused. Line settings: `baudRate` bits per second,
 * `dataBits` (5 to 8), `parity` and `stopBits` as the codes above; raw bytes,
 * no flow control, DTR and RTS on. The read time-out starts at 3000 ms.
 * On success stores the new link id (the calendar time in seconds, or 0 if
 * the clock cannot be read) in *linkId.
 * Returns 0; 3 if linkId is null, a link is already open (it stays open) or
 * the port cannot be opened.
 */
ZVP_API int32_t ZVP_OpenLink(int32_t *linkId, int32_t port, uint32_t baudRate, uint8_t dataBits,
                             uint8_t parity, uint8_t stopBits);

/*
 * Closes the open link. `linkId` is the open link's id or -1 for whichever
 * link is open. Returns 0; 3 if no link is open or the id does not match.
 */
ZVP_API int32_t ZVP_CloseLink(int32_t linkId);

/*
 * Discards pending input and output, then sends two breaks of 350 ms, each
 * followed by 100 ms of idle line (about 900 ms in all). The link stays open.
 * `linkId` as for ZVP_CloseLink. Returns 0; 3 if no link is open or the id
 * does not match.
 */
ZVP_API int32_t ZVP_ResetLink(int32_t linkId);

/*
 * Attaches to the target: one 350 ms break, 100 ms idle, the 24-byte attach
 * frame, then reads the 24-byte attach reply within the read time-out and
 * checks its block check characters.
 * linkId:   the open link's id; -1 is refused.
 * escHunt:  non-zero drops every byte before the first ESC of the reply.
 * targetId: 8 bytes for the frame's target id, or NULL for zeros.
 * replyId:  NULL, or room for two words receiving reply bytes 2-5 and 6-9
 *           (little-endian); stored even when the block check then fails.
 * Returns 0; 3 on a wrong link id (nothing sent), a write or read failure,
 * a time-out or a wrong block check (the link stays open).
 * Takes at least 450 ms.
 */
ZVP_API int32_t ZVP_Connect(int32_t linkId, int32_t escHunt, const uint8_t *targetId,
                            uint32_t *replyId);

/*
 * Runs one mailbox exchange on the open link.
 * msgType:         frame type 'F', 'I', 'M' or 'U'.
 * textType:        'B', 'C' or 'T'; checked only for a request of type 0x80.
 * requestMbox:     32 bytes; for type 0x80 bytes 18-19 receive textLength.
 * textLength:      number of bytes of textData to send (0 for none).
 * textData:        the text to send, sent in chunks of at most maxChunk bytes
 *                  (chunks larger than 65527 bytes are sent as 65527).
 * replyMbox:       32 bytes receiving the reply mailbox.
 * replyTextLength: NULL or receives the total announced by a 0x94 reply.
 * replyText:       NULL (the library's own buffer is used) or a buffer of
 *                  ZVP_REPLY_TEXT_CAPACITY bytes receiving the reply text.
 * maxChunk:        largest number of text bytes in one outgoing chunk.
 * majorStatus, minorStatus: required; set to 0, receive an error reply's
 *                  bytes 18 and 19.
 * Returns 0 complete; 1 a frame or chunk was not acknowledged; 2 error reply;
 * 3 bad argument, transfer failure, time-out or block check mismatch;
 * 4 the reply carries the rejected bit. The link stays open in every case.
 * Each read waits at most the current read time-out (ZVP_ChangeCOMTimeout).
 */
ZVP_API int32_t ZVP_ProcessMessage(int32_t msgType, uint8_t textType, uint8_t *requestMbox,
                                   uint16_t textLength, const uint8_t *textData,
                                   uint8_t *replyMbox, uint16_t *replyTextLength,
                                   uint8_t *replyText, uint16_t maxChunk, uint8_t *majorStatus,
                                   uint8_t *minorStatus);

/*
 * Fills a 32-byte mailbox from template `index` (0 to 17). Needs no link.
 * Returns 0; 3 for another index or a null mailbox (left untouched).
 */
ZVP_API int32_t ZVP_InitMbox(int32_t index, uint8_t *mailbox);

/*
 * Sets the read time-out of the open link to `timeoutMs` milliseconds (a
 * negative value counts as 0) and stores the previous one in *previousMs if
 * previousMs is not NULL. Returns 0; 3 if no link is open.
 */
ZVP_API int32_t ZVP_ChangeCOMTimeout(int32_t timeoutMs, int32_t *previousMs);

/*
 * Sets the T1 delay, the pause before each outgoing chunk and before each
 * acknowledgement inside ZVP_ProcessMessage. Survives closing the link.
 * Always returns 0.
 */
ZVP_API int32_t ZVP_ChangeZVPTimeout_T1(int32_t delayMs);

#ifdef __cplusplus
}
#endif

#endif /* ZVP_H */
