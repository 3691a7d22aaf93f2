/* plain_gauge.h: the panel records as a gauge maker writing in plain C
** declares them for himself, word by word, with no helper of ours: the
** checker's fixtures of outside material include this and nothing of the
** frame.  Doubles are packed at 4 bytes, as the host reads them.
*/
#ifndef PLAIN_GAUGE_H
#define PLAIN_GAUGE_H

#include <windows.h>

#pragma pack(push, 4)

/* Lays out the records that a gauge module and its host share: a linkage record leads to gauge
   headers, these to element lists, and elements to their variables and callbacks, while the import
   record leads back to the host's service table. Both sides find fields by offset, so order, sizes
   and reserved words must not change. */
typedef struct MODULE_VAR {
    DWORD id;
    DWORD var_ptr;
    DWORD var_type;
    union {
        /* At pack 4 this lies at offset 12 and the record takes 28 bytes; 8-byte alignment would
           move it to 16 and shift whatever follows. */
        double n;
        long d;
        char *s;
    } var_value;
    DWORD var_old[2];
} MODULE_VAR;

typedef double(__stdcall *PMODULE_VAR_CB)(MODULE_VAR *);
typedef double(__stdcall *PSTRING_CB)(double);
typedef BOOL(__stdcall *PMOUSE_CB)(DWORD, DWORD);
typedef void(__stdcall *PGAUGE_CB)(void);
typedef void(__stdcall *PGAUGE_ARG_CB)(DWORD);

/* Declared ahead because elements point to their gauge header and the header points back to the
   elements. */
struct GAUGEHDR;

typedef struct ELEMENT_HEADER {
    DWORD element_type; /* 0 static, 1 needle, 2 string */
    long resource_id;
    long position_x, position_y;
    DWORD reserved1[2];
    long ofs_x, ofs_y;
    struct GAUGEHDR *gauge_header;
    DWORD reserved2;
    /* Children as an array of pointers closed by a null, as the fixtures' face_children. */
    struct ELEMENT_HEADER **next_element;
    void *failure;
    DWORD image_flags;
    DWORD reserved3[2];
} ELEMENT_HEADER;

typedef struct ELEMENT_STATIC {
    /* The header comes first in each element type, so a pointer to it is also a pointer to the
       whole element. */
    ELEMENT_HEADER header;
    void *image_data;
    DWORD reserved[4];
} ELEMENT_STATIC;

typedef struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    PMODULE_VAR_CB callback;
    DWORD reserved1[3];
    long needle_param;
    DWORD reserved2[29];
} ELEMENT_NEEDLE;

typedef struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    MODULE_VAR source_var[3];
    DWORD reserved1[9];
    PSTRING_CB callback;
    /* The fixtures initialize this to null and their callbacks write through it, so it must be set
       before a callback runs. */
    char *string;
    DWORD reserved2;
    long img_size_x, img_size_y;
    DWORD reserved3[2];
    DWORD fg_color, bg_color, hilite_color;
    DWORD reserved4[7];
    char font_name[32];
    long font_weight;
    long font_charset;
    DWORD draw_text_flags;
    long max_string_length;
    DWORD reserved5[3];
} ELEMENT_STRING;

typedef struct MOUSERECT {
    DWORD rect_type; /* 1 parent, 2 area, 3 end of areas, 0 end */
    long x, y, w, h;
    long cursor;
    DWORD reserved1;
    DWORD mouse_flags;
    DWORD reserved2;
    PMOUSE_CB mouse_function;
    DWORD reserved3;
} MOUSERECT;

typedef struct GAUGEHDR {
    DWORD gauge_header_version; /* 610 */
    char *gauge_name;
    ELEMENT_HEADER **elements_list;
    PGAUGE_CB query_routine;
    PGAUGE_ARG_CB install_routine;
    PGAUGE_CB initialize_routine;
    PGAUGE_CB update_routine;
    PGAUGE_ARG_CB generate_routine;
    PGAUGE_CB draw_routine;
    PGAUGE_CB kill_routine;
    DWORD reserved1;
    DWORD size_x_mm;
    DWORD reserved2[10];
} GAUGEHDR;

/* The host's table: the services by their slots. */
typedef struct PANELS {
    /* Slots 0 to 23, which put element_list_query at slot 24, byte offset 96 with 4-byte pointers. */
    void *reserved1[24];
    void(__stdcall *element_list_query)(ELEMENT_HEADER *);
    void(__stdcall *element_list_install)(ELEMENT_HEADER *, DWORD);
    void(__stdcall *element_list_initialize)(ELEMENT_HEADER *);
    void(__stdcall *element_list_update)(ELEMENT_HEADER *);
    void(__stdcall *element_list_generate)(ELEMENT_HEADER *, DWORD);
    void(__stdcall *element_list_plot)(ELEMENT_HEADER *);
    void *reserved2;
    void(__stdcall *element_list_kill)(ELEMENT_HEADER *);
    void(__stdcall *mouse_list_install)(MOUSERECT *, GAUGEHDR *, DWORD *);
    void(__stdcall *mouse_list_register)(MOUSERECT *, GAUGEHDR *);
    void(__stdcall *mouse_list_unregister)(MOUSERECT *, GAUGEHDR *);
    void *reserved3;
    void(__stdcall *trigger_key_event)(DWORD, DWORD);
    void *reserved4;
    void(__stdcall *initialize_var)(MODULE_VAR *);
    void *reserved5;
    void(__stdcall *lookup_var)(MODULE_VAR *);
} PANELS;

typedef struct GAUGESLINKAGE {
    DWORD module_id; /* 0x13 */
    PGAUGE_CB module_init;
    PGAUGE_CB module_deinit;
    DWORD reserved[3];
    /* Room for one gauge and the closing null. */
    GAUGEHDR *gauges[2];
} GAUGESLINKAGE;

typedef struct GAUGESIMPORT {
    DWORD fn_id; /* 0x0F */
    /* Null in the fixtures' initializers and used there without a test, so it must be filled in
       before a gauge routine is called. */
    PANELS *panels;
    DWORD end_id, end_ptr;
} GAUGESIMPORT;

#pragma pack(pop)

#endif
