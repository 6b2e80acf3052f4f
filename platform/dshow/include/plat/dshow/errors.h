// Result codes of DirectShow (VFW_E_, VFW_S_) and the event codes of the
// graph (EC_). AMGetErrorText (plat/dshow/runtime.h) has a text for each
// VFW_E_ code here.
#pragma once

#include "plat/com/hresult.h"

// The failure codes have the top bit set, so FAILED is true for them. The 0x0004 below it is
// FACILITY_ITF, whose numbers have a meaning only together with the interface that returned them:
// in the Windows headers SELFREG_E_CLASS has the same value as VFW_E_INVALIDSUBTYPE. Don't
// interpret such a code without knowing which call it came from.
#define VFW_E_INVALIDMEDIATYPE ((HRESULT)0x80040200L)
#define VFW_E_INVALIDSUBTYPE ((HRESULT)0x80040201L)
#define VFW_E_NEED_OWNER ((HRESULT)0x80040202L)
// Tells an enumerator's user that the list changed underneath it, so it has to be reset or fetched
// anew. VFW_E_ENUM_OUT_OF_RANGE further down is a different case: there the list has simply been
// used up.
#define VFW_E_ENUM_OUT_OF_SYNC ((HRESULT)0x80040203L)
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040204L)
// Says only that the filter is not stopped, whereas VFW_E_NOT_STOPPED, VFW_E_NOT_PAUSED and
// VFW_E_NOT_RUNNING each name the state that the operation needed.
#define VFW_E_FILTER_ACTIVE ((HRESULT)0x80040205L)
#define VFW_E_NO_TYPES ((HRESULT)0x80040206L)
// Both pins may offer types and still share none; VFW_E_NO_TYPES above is for a pin that offers
// none at all.
#define VFW_E_NO_ACCEPTABLE_TYPES ((HRESULT)0x80040207L)
#define VFW_E_INVALID_DIRECTION ((HRESULT)0x80040208L)
#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040209L)
#define VFW_E_NO_ALLOCATOR ((HRESULT)0x8004020AL)
#define VFW_E_RUNTIME_ERROR ((HRESULT)0x8004020BL)
// This group follows the life of an allocator: sizes are set, then memory is committed, then
// samples are handed out. VFW_E_NOT_COMMITTED is also what a thread waiting in GetBuffer gets when
// the allocator is decommitted, so a streaming thread meets it during an ordinary stop.
#define VFW_E_BUFFER_NOTSET ((HRESULT)0x8004020CL)
#define VFW_E_BUFFER_OVERFLOW ((HRESULT)0x8004020DL)
#define VFW_E_BADALIGN ((HRESULT)0x8004020EL)
#define VFW_E_ALREADY_COMMITTED ((HRESULT)0x8004020FL)
#define VFW_E_BUFFERS_OUTSTANDING ((HRESULT)0x80040210L)
#define VFW_E_NOT_COMMITTED ((HRESULT)0x80040211L)
#define VFW_E_SIZENOTSET ((HRESULT)0x80040212L)
#define VFW_E_NO_CLOCK ((HRESULT)0x80040213L)
#define VFW_E_NO_SINK ((HRESULT)0x80040214L)
#define VFW_E_NO_INTERFACE ((HRESULT)0x80040215L)
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216L)
// Connecting two given pins and rendering one output pin fail with different codes: here no chain
// of filters joins the two ends, while with VFW_E_CANNOT_RENDER no chain leads from the stream to
// a renderer.
#define VFW_E_CANNOT_CONNECT ((HRESULT)0x80040217L)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218L)
#define VFW_E_CHANGING_FORMAT ((HRESULT)0x80040219L)
// The numbers jump from 0x219 to 0x223 here, and there are more gaps below. The values are part of
// the public DirectShow interface, so entries must not be renumbered to close them.
#define VFW_E_STATE_CHANGED ((HRESULT)0x80040223L)
#define VFW_E_NOT_STOPPED ((HRESULT)0x80040224L)
#define VFW_E_NOT_PAUSED ((HRESULT)0x80040225L)
#define VFW_E_NOT_RUNNING ((HRESULT)0x80040226L)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227L)
#define VFW_E_START_TIME_AFTER_END ((HRESULT)0x80040228L)
#define VFW_E_INVALID_RECT ((HRESULT)0x80040229L)
#define VFW_E_TYPE_NOT_ACCEPTED ((HRESULT)0x8004022AL)
// Refuses a sample that cannot be rendered; VFW_E_SAMPLE_REJECTED_EOS below adds the reason that
// the end of the stream was already reached.
#define VFW_E_SAMPLE_REJECTED ((HRESULT)0x8004022BL)
#define VFW_E_SAMPLE_REJECTED_EOS ((HRESULT)0x8004022CL)
// Shares its low 16 bits, 0x022D, with VFW_S_DUPLICATE_NAME; just the severity bit differs.
// Masking a result down to its code would therefore mix up a refused name with an accepted one, so
// compare the whole value.
#define VFW_E_DUPLICATE_NAME ((HRESULT)0x8004022DL)
#define VFW_E_TIMEOUT ((HRESULT)0x8004022EL)
#define VFW_E_INVALID_FILE_FORMAT ((HRESULT)0x8004022FL)
#define VFW_E_ENUM_OUT_OF_RANGE ((HRESULT)0x80040230L)
#define VFW_E_CIRCULAR_GRAPH ((HRESULT)0x80040231L)
#define VFW_E_NOT_ALLOWED_TO_SAVE ((HRESULT)0x80040232L)
#define VFW_E_TIME_ALREADY_PASSED ((HRESULT)0x80040233L)
#define VFW_E_ALREADY_CANCELLED ((HRESULT)0x80040234L)
#define VFW_E_CORRUPT_GRAPH_FILE ((HRESULT)0x80040235L)
// The text of this code and of VFW_E_NO_ADVISE_SET speaks of advise links, the former of overlay
// ones. The number between them, 0x237, belongs to a success code, VFW_S_STATE_INTERMEDIATE: both
// kinds draw on one number range.
#define VFW_E_ADVISE_ALREADY_SET ((HRESULT)0x80040236L)
#define VFW_E_NO_ADVISE_SET ((HRESULT)0x80040239L)
#define VFW_E_NO_FULLSCREEN ((HRESULT)0x8004023AL)
#define VFW_E_IN_FULLSCREEN_MODE ((HRESULT)0x8004023BL)
#define VFW_E_UNKNOWN_FILE_TYPE ((HRESULT)0x80040240L)
#define VFW_E_CANNOT_LOAD_SOURCE_FILTER ((HRESULT)0x80040241L)
#define VFW_E_FILE_TOO_SHORT ((HRESULT)0x80040243L)
#define VFW_E_INVALID_FILE_VERSION ((HRESULT)0x80040244L)
#define VFW_E_INVALID_CLSID ((HRESULT)0x80040247L)
// Not the same as VFW_E_INVALIDMEDIATYPE (0x80040200), which differs in name only by underscores.
// This one blames the contents of a file, the other a type that the caller specified.
#define VFW_E_INVALID_MEDIA_TYPE ((HRESULT)0x80040248L)
// A sample may have no time stamp, so readers of sample times have to expect this result and not
// treat it as a broken stream. Stream time and media time are set separately, hence the second
// code below.
#define VFW_E_SAMPLE_TIME_NOT_SET ((HRESULT)0x80040249L)
#define VFW_E_MEDIA_TIME_NOT_SET ((HRESULT)0x80040251L)
#define VFW_E_NO_TIME_FORMAT_SET ((HRESULT)0x80040252L)
#define VFW_E_MONO_AUDIO_HW ((HRESULT)0x80040253L)
#define VFW_E_NO_DECOMPRESSOR ((HRESULT)0x80040255L)
#define VFW_E_NO_AUDIO_HARDWARE ((HRESULT)0x80040256L)
#define VFW_E_UNSUPPORTED_AUDIO ((HRESULT)0x8004025CL)
#define VFW_E_UNSUPPORTED_VIDEO ((HRESULT)0x8004025DL)
#define VFW_E_NOT_IN_GRAPH ((HRESULT)0x8004025FL)
// Concerns an object whose time format is TIME_FORMAT_NONE; VFW_E_NO_TIME_FORMAT_SET above is for
// a format that has not been selected.
#define VFW_E_NO_TIME_FORMAT ((HRESULT)0x80040261L)
#define VFW_E_READ_ONLY ((HRESULT)0x80040262L)
#define VFW_E_BUFFER_UNDERFLOW ((HRESULT)0x80040264L)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265L)
#define VFW_E_NO_TRANSPORT ((HRESULT)0x80040266L)
#define VFW_E_NO_CAPTURE_HARDWARE ((HRESULT)0x80040275L)
#define VFW_E_TIME_EXPIRED ((HRESULT)0x8004027FL)
#define VFW_E_FRAME_STEP_UNSUPPORTED ((HRESULT)0x8004028EL)

// From here on the severity bit is clear, so SUCCEEDED is true and the extra information is lost
// unless the exact value is compared. A loop that fetches items while SUCCEEDED holds would not
// stop at this code; test for S_OK instead.
#define VFW_S_NO_MORE_ITEMS ((HRESULT)0x00040103L)
// The filter was added, but under a changed name. Code that later looks it up by name has to ask
// the filter for the name it really has.
#define VFW_S_DUPLICATE_NAME ((HRESULT)0x0004022DL)
// The state change is still going on, so the state reported along with this result is not final.
#define VFW_S_STATE_INTERMEDIATE ((HRESULT)0x00040237L)
// At least one stream was rendered and at least one was not. VFW_S_VIDEO_NOT_RENDERED and
// VFW_S_AUDIO_NOT_RENDERED narrow it down to the kind that is absent, so a player that checks only
// for failure would run without picture or sound and give no hint.
#define VFW_S_PARTIAL_RENDER ((HRESULT)0x00040242L)
#define VFW_S_SOME_DATA_IGNORED ((HRESULT)0x00040245L)
#define VFW_S_CONNECTIONS_DEFERRED ((HRESULT)0x00040246L)
#define VFW_S_RESOURCE_NOT_NEEDED ((HRESULT)0x00040250L)
#define VFW_S_MEDIA_TYPE_IGNORED ((HRESULT)0x00040254L)
#define VFW_S_VIDEO_NOT_RENDERED ((HRESULT)0x00040257L)
#define VFW_S_AUDIO_NOT_RENDERED ((HRESULT)0x00040258L)
#define VFW_S_ESTIMATED ((HRESULT)0x00040260L)
#define VFW_S_STREAM_OFF ((HRESULT)0x00040267L)
// Comes from GetState of a paused filter that delivers no data while paused, as live sources do.
// Waiting for such a filter to become ready would not end, so callers take this as a completed
// pause.
#define VFW_S_CANT_CUE ((HRESULT)0x00040268L)
// The sample has a start time but no stop time of its own, so the stop value returned with it must
// not be used as a duration.
#define VFW_S_NO_STOP_TIME ((HRESULT)0x00040270L)
#define VFW_S_NOPREVIEWPIN ((HRESULT)0x0004027EL)
// A failure code despite its place among the success codes: its top bit is set.
#define VFW_E_BAD_KEY ((HRESULT)0x800403F2L)
// These two have facility 7 (FACILITY_WIN32), so their low 16 bits are Win32 error numbers: 0x492
// is 1170 and 0x490 is 1168. The first means that the whole property set is unknown, the second
// that the set is known but not this property.
#define E_PROP_SET_UNSUPPORTED ((HRESULT)0x80070492L)
#define E_PROP_ID_UNSUPPORTED ((HRESULT)0x80070490L)

// Texts of the VFW_E_ codes, for AMGetErrorText.
#define PLAT_DSHOW_ERROR_TEXTS(X) \
    X(VFW_E_INVALIDMEDIATYPE, "An invalid media type was specified.") \
    X(VFW_E_INVALIDSUBTYPE, "An invalid media subtype was specified.") \
    X(VFW_E_NEED_OWNER, "This object can only be created as an aggregated object.") \
    X(VFW_E_ENUM_OUT_OF_SYNC, "The enumerator has become invalid.") \
    X(VFW_E_ALREADY_CONNECTED, "At least one of the pins involved in the operation is already connected.") \
    X(VFW_E_FILTER_ACTIVE, "This operation cannot be performed because the filter is active.") \
    X(VFW_E_NO_TYPES, "One of the specified pins supports no media types.") \
    X(VFW_E_NO_ACCEPTABLE_TYPES, "There is no common media type between these pins.") \
    X(VFW_E_INVALID_DIRECTION, "Two pins of the same direction cannot be connected together.") \
    X(VFW_E_NOT_CONNECTED, "The operation cannot be performed because the pins are not connected.") \
    X(VFW_E_NO_ALLOCATOR, "No sample buffer allocator is available.") \
    X(VFW_E_RUNTIME_ERROR, "A run-time error occurred.") \
    X(VFW_E_BUFFER_NOTSET, "No buffer space has been set.") \
    X(VFW_E_BUFFER_OVERFLOW, "The buffer is not big enough.") \
    X(VFW_E_BADALIGN, "An invalid alignment was specified.") \
    X(VFW_E_ALREADY_COMMITTED, "Cannot change allocated memory while the filter is active.") \
    X(VFW_E_BUFFERS_OUTSTANDING, "One or more buffers are still active.") \
    X(VFW_E_NOT_COMMITTED, "Cannot allocate a sample when the allocator is not active.") \
    X(VFW_E_SIZENOTSET, "Cannot allocate memory because no size has been set.") \
    X(VFW_E_NO_CLOCK, "Cannot lock for synchronization because no clock has been defined.") \
    X(VFW_E_NO_SINK, "Quality messages could not be sent because no quality sink has been defined.") \
    X(VFW_E_NO_INTERFACE, "A required interface has not been implemented.") \
    X(VFW_E_NOT_FOUND, "An object or name was not found.") \
    X(VFW_E_CANNOT_CONNECT, "No combination of intermediate filters could be found to make the connection.") \
    X(VFW_E_CANNOT_RENDER, "No combination of filters could be found to render the stream.") \
    X(VFW_E_CHANGING_FORMAT, "Could not change formats dynamically.") \
    X(VFW_E_STATE_CHANGED, "The state changed while waiting to process the sample.") \
    X(VFW_E_NOT_STOPPED, "The operation could not be performed because the filter is not stopped.") \
    X(VFW_E_NOT_PAUSED, "The operation could not be performed because the filter is not paused.") \
    X(VFW_E_NOT_RUNNING, "The operation could not be performed because the filter is not running.") \
    X(VFW_E_WRONG_STATE, "The operation could not be performed because the filter is in the wrong state.") \
    X(VFW_E_START_TIME_AFTER_END, "The sample start time is after the sample end time.") \
    X(VFW_E_INVALID_RECT, "The supplied rectangle is invalid.") \
    X(VFW_E_TYPE_NOT_ACCEPTED, "This pin cannot use the supplied media type.") \
    X(VFW_E_SAMPLE_REJECTED, "This sample cannot be rendered.") \
    X(VFW_E_SAMPLE_REJECTED_EOS, "This sample cannot be rendered because the end of the stream has been reached.") \
    X(VFW_E_DUPLICATE_NAME, "An attempt to add a filter with a duplicate name failed.") \
    X(VFW_E_TIMEOUT, "A time-out has expired.") \
    X(VFW_E_INVALID_FILE_FORMAT, "The file format is invalid.") \
    X(VFW_E_ENUM_OUT_OF_RANGE, "The list has already been exhausted.") \
    X(VFW_E_CIRCULAR_GRAPH, "The filter graph is circular.") \
    X(VFW_E_NOT_ALLOWED_TO_SAVE, "Updates are not allowed in this state.") \
    X(VFW_E_TIME_ALREADY_PASSED, "An attempt was made to queue a command for a time in the past.") \
    X(VFW_E_ALREADY_CANCELLED, "The queued command has already been canceled.") \
    X(VFW_E_CORRUPT_GRAPH_FILE, "Cannot render the file because it is corrupt.") \
    X(VFW_E_ADVISE_ALREADY_SET, "An overlay advise link already exists.") \
    X(VFW_E_NO_ADVISE_SET, "No advise link has been set.") \
    X(VFW_E_NO_FULLSCREEN, "No full-screen renderer is available.") \
    X(VFW_E_IN_FULLSCREEN_MODE, "This property cannot be set while in full-screen mode.") \
    X(VFW_E_UNKNOWN_FILE_TYPE, "The media type of this file is not recognized.") \
    X(VFW_E_CANNOT_LOAD_SOURCE_FILTER, "The source filter for this file could not be loaded.") \
    X(VFW_E_FILE_TOO_SHORT, "A file appeared to be incomplete.") \
    X(VFW_E_INVALID_FILE_VERSION, "The version number of the file is invalid.") \
    X(VFW_E_INVALID_CLSID, "This file is corrupt: it contains an invalid class identifier.") \
    X(VFW_E_INVALID_MEDIA_TYPE, "This file is corrupt: it contains an invalid media type.") \
    X(VFW_E_SAMPLE_TIME_NOT_SET, "No time stamp has been set for this sample.") \
    X(VFW_E_MEDIA_TIME_NOT_SET, "No media time stamp has been set for this sample.") \
    X(VFW_E_NO_TIME_FORMAT_SET, "No media time format has been selected.") \
    X(VFW_E_MONO_AUDIO_HW, "Cannot change balance because audio device is mono only.") \
    X(VFW_E_NO_DECOMPRESSOR, "Cannot play back the video stream: no suitable decompressor could be found.") \
    X(VFW_E_NO_AUDIO_HARDWARE, "Cannot play back the audio stream: no audio hardware is available, or the hardware is not responding.") \
    X(VFW_E_UNSUPPORTED_AUDIO, "Cannot play back the audio stream: the audio format is not supported.") \
    X(VFW_E_UNSUPPORTED_VIDEO, "Cannot play back the video stream: the video format is not supported.") \
    X(VFW_E_NOT_IN_GRAPH, "Cannot perform the requested function on an object that is not in the filter graph.") \
    X(VFW_E_NO_TIME_FORMAT, "Cannot get or set time related information on an object that is using a time format of TIME_FORMAT_NONE.") \
    X(VFW_E_READ_ONLY, "The connection cannot be made because the stream is read only and the filter alters the data.") \
    X(VFW_E_BUFFER_UNDERFLOW, "The buffer is not full enough.") \
    X(VFW_E_UNSUPPORTED_STREAM, "Cannot play back the file: the format is not supported.") \
    X(VFW_E_NO_TRANSPORT, "Pins cannot connect because they don't support the same transport.") \
    X(VFW_E_NO_CAPTURE_HARDWARE, "No capture hardware is available, or the hardware is not responding.") \
    X(VFW_E_TIME_EXPIRED, "This operation cannot be performed because the time has expired.") \
    X(VFW_E_FRAME_STEP_UNSUPPORTED, "The renderer cannot step frames.") \

// Event codes.
#define EC_COMPLETE 0x01
// Event codes are plain numbers, not HRESULTs, so SUCCEEDED and FAILED say nothing about them.
// Together with EC_COMPLETE and EC_ERRORABORT this is one of the events that end playback, which
// IMediaEvent::WaitForCompletion reports.
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define EC_TIME 0x04
#define EC_REPAINT 0x05
// The two stream error events differ in what happens next: after this one the stream has stopped,
// after EC_STREAM_ERROR_STILLPLAYING it goes on.
#define EC_STREAM_ERROR_STOPPED 0x06
#define EC_STREAM_ERROR_STILLPLAYING 0x07
#define EC_ERROR_STILLPLAYING 0x08
#define EC_PALETTE_CHANGED 0x09
#define EC_VIDEO_SIZE_CHANGED 0x0A
#define EC_QUALITY_CHANGE 0x0B
#define EC_SHUTTING_DOWN 0x0C
#define EC_CLOCK_CHANGED 0x0D
#define EC_PAUSED 0x0E
#define EC_OPENING_FILE 0x10
#define EC_BUFFERING_DATA 0x11
#define EC_FULLSCREEN_LOST 0x12
#define EC_ACTIVATE 0x13
#define EC_NEED_RESTART 0x14
#define EC_WINDOW_DESTROYED 0x15
#define EC_DISPLAY_CHANGED 0x16
#define EC_STARVATION 0x17
#define EC_OLE_EVENT 0x18
#define EC_NOTIFY_WINDOW 0x19
#define EC_STREAM_CONTROL_STOPPED 0x1A
#define EC_STREAM_CONTROL_STARTED 0x1B
// Takes the place of EC_COMPLETE when a seek asked for segment playback, so an application that
// loops segments has to wait for this event instead.
#define EC_END_OF_SEGMENT 0x1C
#define EC_SEGMENT_STARTED 0x1D
#define EC_LENGTH_CHANGED 0x1E
#define EC_DEVICE_LOST 0x1F
#define EC_STEP_COMPLETE 0x24
#define EC_TIMECODE_AVAILABLE 0x30
#define EC_EXTDEVICE_MODE_CHANGE 0x31
#define EC_STATE_CHANGE 0x32
// The values are grouped with gaps between them: 0x50 and up here, and 0x101 and up for the DVD
// events. A new code must avoid the numbers in use, since receivers tell events apart by this
// value alone.
#define EC_GRAPH_CHANGED 0x50
#define EC_CLOCK_UNSET 0x51
#define EC_DVD_DOMAIN_CHANGE 0x101
#define EC_DVD_TITLE_CHANGE 0x102
#define EC_DVD_CHAPTER_START 0x103
#define EC_DVD_ERROR 0x10C
#define EC_DVD_WARNING 0x10D
#define EC_DVD_PLAYBACK_STOPPED 0x112
// The first value left to applications for their own events. EC_PLAT_CAPTURE_OVERRUN in
// plat/dshow/devices.h, 0x4001, lies below it and so cannot clash with a code counted up from
// here.
#define EC_USER 0x8000

