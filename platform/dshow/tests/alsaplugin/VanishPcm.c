/* An ALSA capture PCM for tests that delivers a 440 Hz tone (16 bits,
   interleaved) and then vanishes as an unplugged device does: after
   "frames" frames every transfer fails with ENODEV. With "xrun" N, the
   transfer after N frames fails once with EPIPE (an overrun), until the
   stream is prepared again. With "pace" 1 the frames come no faster than
   the rate: a transfer waits until its last frame is due. */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

/* Simulates a capture device on alsa-lib's ioplug layer. The definition function at the end reads
   the configuration, fills one vanish_t and registers the callbacks, which get that struct back
   through private_data. Nearly all the work is in vanish_transfer: it tests for the end, then for
   the overrun, trims the request, waits if paced, and writes the tone. Its counters run on through
   stop and prepare, so each opening has one countdown. */
typedef struct {
    snd_pcm_ioplug_t io;
    snd_pcm_uframes_t hw;
    long remaining;
    unsigned long produced;
    /* Frame count at which the overrun comes; negative when none is due. */
    long xrunAt;
    int inXrun;
    int pace;
    int started;
    struct timespec start;
} vanish_t;

static int vanish_start(snd_pcm_ioplug_t* io) { (void)io; return 0; }
/* Clears only the overrun. The countdown, tone phase and pacing clock carry on, so a recovered
   stream continues where it stopped. */
static int vanish_prepare(snd_pcm_ioplug_t* io)
{
    vanish_t* v = io->private_data;
    v->inXrun = 0;
    return 0;
}
static int vanish_stop(snd_pcm_ioplug_t* io) { (void)io; return 0; }

/* Derives the position from the reader's own, not from a clock, so any pacing has to happen in
   vanish_transfer. With appl_ptr 4000, a period of 1024 and a buffer of 4096, it gives 5024 % 4096
   = 928. */
static snd_pcm_sframes_t vanish_pointer(snd_pcm_ioplug_t* io)
{
    vanish_t* v = io->private_data;
    /* Always a period ready. */
    v->hw = (io->appl_ptr + io->period_size) % io->buffer_size;
    return (snd_pcm_sframes_t)v->hw;
}

static snd_pcm_sframes_t vanish_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                         snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    vanish_t* v = io->private_data;
    if (v->remaining <= 0)
        return -ENODEV;
    if (v->inXrun)
        return -EPIPE;
    /* Disarming xrunAt makes the overrun happen once; inXrun then keeps later transfers failing
       until vanish_prepare. */
    if (v->xrunAt >= 0 && (long)v->produced >= v->xrunAt) {
        v->xrunAt = -1;
        v->inXrun = 1;
        return -EPIPE;
    }
    /* Stops short so that the overrun falls on the exact frame: with xrunAt 1000, produced 900 and
       size 256, this call delivers 100 and the next one fails. */
    if (v->xrunAt > (long)v->produced && (long)(v->produced + size) > v->xrunAt)
        size = (snd_pcm_uframes_t)(v->xrunAt - (long)v->produced);
    if ((long)size > v->remaining)
        size = (snd_pcm_uframes_t)v->remaining;
    if (v->pace) {
        if (!v->started) {
            clock_gettime(CLOCK_MONOTONIC, &v->start);
            v->started = 1;
        }
        const double due = (double)(v->produced + size) / io->rate;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double passed = (double)(now.tv_sec - v->start.tv_sec) + (double)(now.tv_nsec - v->start.tv_nsec) * 1e-9;
        /* Frames nobody read for longer than a buffer are lost, as a card
           overruns: the clock starts again from the frames delivered. */
        const double behind = passed - (double)v->produced / io->rate;
        if (behind > (double)io->buffer_size / io->rate) {
            /* Leaves this transfer just due. At 8000 Hz with a 4000-frame buffer, 8000 frames
               produced, 3.0 s passed and size 800, behind is 2.0 and lost 1.9; passed becomes 1.1,
               equal to due, so there is no real wait. */
            const double lost = behind - (double)size / io->rate;
            v->start.tv_sec += (time_t)lost;
            v->start.tv_nsec += (long)((lost - (double)(time_t)lost) * 1e9);
            /* Both parts are below one second, so a single carry is enough. */
            if (v->start.tv_nsec >= 1000000000L) {
                v->start.tv_nsec -= 1000000000L;
                v->start.tv_sec += 1;
            }
            passed -= lost;
        }
        if (due > passed) {
            const double wait = due - passed;
            struct timespec pause = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
            nanosleep(&pause, NULL);
        }
    }
    /* The phase comes from produced, not i, so the tone has no jump between transfers. */
    for (snd_pcm_uframes_t i = 0; i < size; ++i) {
        short s = (short)(8000.0 * sin(2.0 * M_PI * 440.0 * (double)v->produced / io->rate));
        for (unsigned c = 0; c < io->channels; ++c) {
            /* Areas count in bits. For the right channel of 16-bit stereo, first is 16 and step
               32, so frame 10 lies at (16 + 320) / 8 = 42 bytes. */
            char* base = (char*)areas[c].addr + (areas[c].first + areas[c].step * (offset + i)) / 8;
            *(short*)base = s;
        }
        ++v->produced;
    }
    v->remaining -= (long)size;
    return (snd_pcm_sframes_t)size;
}

static int vanish_close(snd_pcm_ioplug_t* io)
{
    vanish_t* v = io->private_data;
    close(io->poll_fd);
    free(v);
    return 0;
}

static const snd_pcm_ioplug_callback_t vanish_callbacks = {
    .start = vanish_start,
    .stop = vanish_stop,
    .pointer = vanish_pointer,
    .transfer = vanish_transfer,
    .close = vanish_close,
    .prepare = vanish_prepare,
};

SND_PCM_PLUGIN_DEFINE_FUNC(zkvanish)
{
    (void)root;
    long frames = 4410;
    long xrun = -1;
    long pace = 0;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
            continue;
        if (strcmp(id, "frames") == 0) {
            snd_config_get_integer(n, &frames);
            continue;
        }
        if (strcmp(id, "xrun") == 0) {
            snd_config_get_integer(n, &xrun);
            continue;
        }
        if (strcmp(id, "pace") == 0) {
            snd_config_get_integer(n, &pace);
            continue;
        }
        return -EINVAL;
    }
    if (stream != SND_PCM_STREAM_CAPTURE)
        return -EINVAL;
    /* Zeroed memory gives produced, inXrun and started their initial values. */
    vanish_t* v = calloc(1, sizeof(*v));
    if (v == NULL)
        return -ENOMEM;
    v->remaining = frames;
    v->xrunAt = xrun;
    v->pace = pace != 0;
    v->io.version = SND_PCM_IOPLUG_VERSION;
    v->io.name = "zk vanishing capture";
    v->io.callback = &vanish_callbacks;
    v->io.private_data = v;
    /* The count starts at 1 and no callback reads it, so the descriptor polls as readable at once. */
    v->io.poll_fd = eventfd(1, EFD_NONBLOCK);
    v->io.poll_events = POLLIN;
    int err = snd_pcm_ioplug_create(&v->io, name, stream, mode);
    if (err < 0) {
        close(v->io.poll_fd);
        free(v);
        return err;
    }
    /* These limits are attached to the created plugin, so they must follow snd_pcm_ioplug_create. */
    unsigned int access = SND_PCM_ACCESS_RW_INTERLEAVED;
    unsigned int format = SND_PCM_FORMAT_S16_LE;
    snd_pcm_ioplug_set_param_list(&v->io, SND_PCM_IOPLUG_HW_ACCESS, 1, &access);
    snd_pcm_ioplug_set_param_list(&v->io, SND_PCM_IOPLUG_HW_FORMAT, 1, &format);
    snd_pcm_ioplug_set_param_minmax(&v->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    snd_pcm_ioplug_set_param_minmax(&v->io, SND_PCM_IOPLUG_HW_RATE, 8000, 96000);
    *pcmp = v->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(zkvanish);
