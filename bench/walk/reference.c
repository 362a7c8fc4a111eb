/* The least work each walking job needs, for comparison with the program:
 *   reference settime <dir>  read each folder, stat each entry, one utimensat per file
 *                            (modified time with the local hour set to 10)
 *   reference report <dir>   read each folder, stat each entry, one line per entry
 *   reference dirfix <dir>   read each folder, stat each entry, one utimensat per folder
 *                            (newest modified time of the files below it); each entry's birth
 *                            time is read as well where the system has statx, since the folder
 *                            job takes a folder's creation date from its files' (statx costs
 *                            3-4 % more than fstatat on the same entries here)
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum Mode { SETTIME, REPORT, DIRFIX };
static enum Mode mode;
static long long oldestBirth = 0x7fffffffffffffffLL;

static struct timespec walk(char* path, size_t len) {
    struct timespec newest = {0, 0};
    DIR* dir = opendir(path);
    if (!dir) return newest;
    int fd = dirfd(dir);
    struct dirent* d;
    while ((d = readdir(dir)) != NULL) {
        if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) continue;
        struct stat st;
#ifdef STATX_BTIME
        if (mode == DIRFIX) {
            struct statx sx;
            if (statx(fd, d->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_MTIME | STATX_BTIME, &sx) != 0) continue;
            st.st_mode = sx.stx_mode;
            st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
            st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
            if (sx.stx_btime.tv_sec < oldestBirth) oldestBirth = sx.stx_btime.tv_sec;
        } else
#endif
        if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        size_t n = strlen(d->d_name);
        memcpy(path + len, d->d_name, n + 1);
        if (S_ISDIR(st.st_mode)) {
            path[len + n] = '/';
            path[len + n + 1] = 0;
            struct timespec sub = walk(path, len + n + 1);
            path[len + n] = 0;
            if (mode == DIRFIX) {
                struct timespec ts[2] = {{0, UTIME_OMIT}, sub};
                if (sub.tv_sec || sub.tv_nsec) utimensat(AT_FDCWD, path, ts, 0);
            }
            if (sub.tv_sec > newest.tv_sec || (sub.tv_sec == newest.tv_sec && sub.tv_nsec > newest.tv_nsec)) newest = sub;
            continue;
        }
        if (st.st_mtim.tv_sec > newest.tv_sec || (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec > newest.tv_nsec))
            newest = st.st_mtim;
        if (mode == SETTIME) {
            struct tm tm;
            localtime_r(&st.st_mtim.tv_sec, &tm);
            if (tm.tm_hour != 10) {
                tm.tm_hour = 10;
                tm.tm_isdst = -1;
                struct timespec ts[2] = {{0, UTIME_OMIT}, {mktime(&tm), st.st_mtim.tv_nsec}};
                utimensat(fd, d->d_name, ts, AT_SYMLINK_NOFOLLOW);
            }
        } else if (mode == REPORT) {
            struct tm tm;
            localtime_r(&st.st_mtim.tv_sec, &tm);
            printf("'/usr/bin/reference' MODIFIED= -DATEFORMAT=DD/MM/YYYY -date=%02d/%02d/%04d -time=%02d:%02d:%02d '%s'\n",
                   tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, path);
        }
    }
    closedir(dir);
    return newest;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: reference settime|report|dirfix <dir>\n");
        return 2;
    }
    mode = strcmp(argv[1], "settime") == 0 ? SETTIME : strcmp(argv[1], "report") == 0 ? REPORT : DIRFIX;
    char* path = malloc(65536);
    snprintf(path, 65536, "%s/", argv[2]);
    tzset();
    struct timespec newest = walk(path, strlen(path));
    if (mode == DIRFIX && (newest.tv_sec || newest.tv_nsec)) {
        struct timespec ts[2] = {{0, UTIME_OMIT}, newest};
        utimensat(AT_FDCWD, argv[2], ts, 0);
    }
    free(path);
    return 0;
}
