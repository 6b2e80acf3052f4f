/*
 * Defines two resource ids, one an expression (33), one hexadecimal (44).
 */
#ifndef IDS_H
#define IDS_H
#define IDB_LOGO (30 + 3)
#define IDI_X 0x2C
#endif
