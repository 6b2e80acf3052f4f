/* An ALSA control device for tests: the mixer of a small sound card with
   capture lines, as snd_mixer sees a real card's. Its values live in the
   file "state", so every opening of the device (ours, amixer's) sees one
   card. Elements, two channels each unless said:
     "Mic Capture Switch", "Mic Capture Volume" (0-31)
     "Line Capture Switch", "Line Capture Volume" (0-31)
     "CD Capture Volume" (0-15, no switch)
     "Master Playback Volume" (0-63; not a capture line)
     "Auto Gain Capture Switch" (one channel; only with "autogain" on)
   With "source" on, the card selects what it records as most onboard
   chips do, and "Mic", "Line" and "CD" give way to:
     "Input Source" (enumerated, one channel: "Front Mic", "Rear Mic",
                     "Line", "CD")
     "Capture Switch", "Capture Volume" (0-63; "capture off" leaves them
                                          out)
   and "lines on" keeps "Mic", "Line" and "CD" beside the selector.
   Config: ctl.name { type zkmixer state "/path" autogain on|off
                      source on|off capture on|off lines on|off } */
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Which cards show an element. */
enum { LINES = 1, SOURCE = 2, AUTOGAIN = 4, ALWAYS = 8, CAPTURE = 16 };

typedef struct {
    const char* name;
    int type;
    unsigned channels;
    long max; /* the highest value; for an enumeration, its last item */
    int shown;
} element_t;

static const char* const kSources[] = {"Front Mic", "Rear Mic", "Line", "CD"};
#define SOURCES (sizeof(kSources) / sizeof(kSources[0]))

static const element_t kElements[] = {
    {"Mic Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 1, LINES},
    {"Mic Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 31, LINES},
    {"Line Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 1, LINES},
    {"Line Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 31, LINES},
    {"CD Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 15, LINES},
    {"Master Playback Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 63, ALWAYS},
    {"Auto Gain Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 1, 1, AUTOGAIN},
    {"Input Source", SND_CTL_ELEM_TYPE_ENUMERATED, 1, SOURCES - 1, SOURCE},
    {"Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 1, CAPTURE},
    {"Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 63, CAPTURE},
};
#define ELEMENTS (sizeof(kElements) / sizeof(kElements[0]))
#define VALUES (ELEMENTS * 2)

typedef struct {
    snd_ctl_ext_t ext;
    char* state;
    unsigned count;             /* elements shown */
    unsigned shown[ELEMENTS];   /* their keys, in order */
} mixer_t;

/* The state file: one line of VALUES numbers; missing means all 0. */
static void load(const mixer_t* m, long values[VALUES])
{
    memset(values, 0, sizeof(long) * VALUES);
    FILE* f = fopen(m->state, "r");
    if (!f)
        return;
    for (unsigned i = 0; i < VALUES; ++i)
        if (fscanf(f, "%ld", &values[i]) != 1)
            break;
    fclose(f);
}

static int save(const mixer_t* m, const long values[VALUES])
{
    FILE* f = fopen(m->state, "w");
    if (!f)
        return -errno;
    for (unsigned i = 0; i < VALUES; ++i)
        fprintf(f, "%ld ", values[i]);
    fputc('\n', f);
    return fclose(f) == 0 ? 0 : -EIO;
}

static void mixer_close(snd_ctl_ext_t* ext)
{
    mixer_t* m = ext->private_data;
    free(m->state);
    free(m);
}

static int mixer_count(snd_ctl_ext_t* ext)
{
    return (int)((mixer_t*)ext->private_data)->count;
}

static int mixer_list(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id)
{
    if (offset >= ((mixer_t*)ext->private_data)->count)
        return -EINVAL;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, kElements[((mixer_t*)ext->private_data)->shown[offset]].name);
    return 0;
}

static snd_ctl_ext_key_t mixer_find(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id)
{
    const mixer_t* m = ext->private_data;
    const char* name = snd_ctl_elem_id_get_name(id);
    for (unsigned i = 0; i < m->count; ++i)
        if (strcmp(kElements[m->shown[i]].name, name) == 0)
            return m->shown[i];
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

static int mixer_attribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* acc,
                           unsigned int* count)
{
    (void)ext;
    if (key >= ELEMENTS)
        return -EINVAL;
    *type = kElements[key].type;
    *acc = SND_CTL_EXT_ACCESS_READWRITE;
    *count = kElements[key].channels;
    return 0;
}

static int mixer_integer_info(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* imin, long* imax, long* istep)
{
    (void)ext;
    if (key >= ELEMENTS)
        return -EINVAL;
    *imin = 0;
    *imax = kElements[key].max;
    *istep = 1;
    return 0;
}

static int mixer_enumerated_info(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* items)
{
    (void)ext;
    if (key >= ELEMENTS || kElements[key].type != SND_CTL_ELEM_TYPE_ENUMERATED)
        return -EINVAL;
    *items = SOURCES;
    return 0;
}

static int mixer_enumerated_name(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int item, char* name,
                                 size_t name_max_len)
{
    (void)ext;
    if (key >= ELEMENTS || kElements[key].type != SND_CTL_ELEM_TYPE_ENUMERATED || item >= SOURCES)
        return -EINVAL;
    snprintf(name, name_max_len, "%s", kSources[item]);
    return 0;
}

static int mixer_read(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    if (key >= ELEMENTS)
        return -EINVAL;
    long values[VALUES];
    load(ext->private_data, values);
    for (unsigned c = 0; c < kElements[key].channels; ++c)
        value[c] = values[key * 2 + c];
    return 0;
}

static int mixer_write(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    if (key >= ELEMENTS)
        return -EINVAL;
    long values[VALUES];
    load(ext->private_data, values);
    int changed = 0;
    for (unsigned c = 0; c < kElements[key].channels; ++c) {
        if (value[c] < 0 || value[c] > kElements[key].max)
            return -EINVAL;
        changed |= values[key * 2 + c] != value[c];
        values[key * 2 + c] = value[c];
    }
    int err = save(ext->private_data, values);
    return err < 0 ? err : changed;
}

static int mixer_read_enumerated(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* items)
{
    long values[2];
    int err = mixer_read(ext, key, values);
    for (unsigned c = 0; err == 0 && c < kElements[key].channels; ++c)
        items[c] = (unsigned int)values[c];
    return err;
}

static int mixer_write_enumerated(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* items)
{
    if (key >= ELEMENTS)
        return -EINVAL;
    long values[2];
    for (unsigned c = 0; c < kElements[key].channels; ++c)
        values[c] = (long)items[c];
    return mixer_write(ext, key, values);
}

static void mixer_subscribe(snd_ctl_ext_t* ext, int subscribe)
{
    (void)ext;
    (void)subscribe;
}

static int mixer_event(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* event_mask)
{
    (void)ext;
    (void)id;
    (void)event_mask;
    return -EAGAIN;
}

static const snd_ctl_ext_callback_t kCallbacks = {
    .close = mixer_close,
    .elem_count = mixer_count,
    .elem_list = mixer_list,
    .find_elem = mixer_find,
    .get_attribute = mixer_attribute,
    .get_integer_info = mixer_integer_info,
    .read_integer = mixer_read,
    .write_integer = mixer_write,
    .get_enumerated_info = mixer_enumerated_info,
    .get_enumerated_name = mixer_enumerated_name,
    .read_enumerated = mixer_read_enumerated,
    .write_enumerated = mixer_write_enumerated,
    .subscribe_events = mixer_subscribe,
    .read_event = mixer_event,
};

SND_CTL_PLUGIN_DEFINE_FUNC(zkmixer)
{
    (void)root;
    const char* state = NULL;
    int autogain = 0;
    int source = 0;
    int capture = -1; /* unset: with the selector */
    int lines = -1;   /* unset: without it */
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
            continue;
        if (strcmp(id, "state") == 0) {
            if (snd_config_get_string(n, &state) < 0)
                return -EINVAL;
            continue;
        }
        if (strcmp(id, "autogain") == 0) {
            if ((autogain = snd_config_get_bool(n)) < 0)
                return -EINVAL;
            continue;
        }
        if (strcmp(id, "source") == 0) {
            if ((source = snd_config_get_bool(n)) < 0)
                return -EINVAL;
            continue;
        }
        if (strcmp(id, "capture") == 0) {
            if ((capture = snd_config_get_bool(n)) < 0)
                return -EINVAL;
            continue;
        }
        if (strcmp(id, "lines") == 0) {
            if ((lines = snd_config_get_bool(n)) < 0)
                return -EINVAL;
            continue;
        }
        SNDERR("Unknown field %s", id);
        return -EINVAL;
    }
    if (!state) {
        SNDERR("zkmixer needs a state file");
        return -EINVAL;
    }
    mixer_t* m = calloc(1, sizeof(mixer_t));
    if (!m)
        return -ENOMEM;
    m->state = strdup(state);
    if (capture < 0)
        capture = source;
    if (lines < 0)
        lines = !source;
    int shown = ALWAYS | (source ? SOURCE : 0) | (capture ? CAPTURE : 0) | (lines ? LINES : 0) |
                (autogain ? AUTOGAIN : 0);
    for (unsigned i = 0; i < ELEMENTS; ++i)
        if (kElements[i].shown & shown)
            m->shown[m->count++] = i;
    m->ext.version = SND_CTL_EXT_VERSION;
    m->ext.card_idx = 0;
    strcpy(m->ext.id, "zkmixer");
    strcpy(m->ext.driver, "zkmixer");
    strcpy(m->ext.name, "ZK Mixer");
    strcpy(m->ext.longname, "ZK Test Mixer");
    strcpy(m->ext.mixername, "ZK Test Mixer");
    m->ext.poll_fd = -1;
    m->ext.callback = &kCallbacks;
    m->ext.private_data = m;
    int err = snd_ctl_ext_create(&m->ext, name, mode);
    if (err < 0) {
        free(m->state);
        free(m);
        return err;
    }
    *handlep = m->ext.handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(zkmixer);
