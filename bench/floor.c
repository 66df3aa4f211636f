/* The floor every scan figure is held against: lists every folder below the given roots and
 * stats every entry relative to its open folder, on N threads sharing a stack of folders.
 * Usage: floor THREADS ROOT... ; prints files, folders and bytes. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Folders still to be listed. Each path is heap-owned and freed by the thread that pops it. The
   stack, depth, capacity and busy are only touched under lock once the threads run. */
static char** stack;
static size_t depth, capacity;
/* The number of threads that hold a popped folder. An empty stack with busy at 0 means no folder
   can be pushed again, which is the signal for every worker to stop. */
static int busy;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t more = PTHREAD_COND_INITIALIZER;
/* Filled only when a worker exits, from its own counters, so the walk itself takes the lock only
   for the stack. */
static unsigned long long files, folders, bytes;

static void push(char* path) {
    if (depth == capacity) {
        /* Capacity grows 0, 1024, 2048 and so on. Callers hold lock, apart from main, which pushes
           before any thread starts. */
        capacity = capacity ? capacity * 2 : 1024;
        stack = realloc(stack, capacity * sizeof *stack);
    }
    stack[depth++] = path;
}

static void* worker(void* unused) {
    (void)unused;
    unsigned long long my_files = 0, my_folders = 0, my_bytes = 0;
    for (;;) {
        pthread_mutex_lock(&lock);
        /* An empty stack is not the end while another thread is busy, because that thread may
           still push subfolders. */
        while (depth == 0 && busy > 0) {
            pthread_cond_wait(&more, &lock);
        }
        if (depth == 0) {
            /* Wakes the other waiters so that each of them also sees the end and exits. */
            pthread_cond_broadcast(&more);
            pthread_mutex_unlock(&lock);
            break;
        }
        char* path = stack[--depth];
        /* Raised before the lock is dropped, so no other thread sees an empty stack with nobody
           busy while this folder's children are still unpushed. */
        ++busy;
        pthread_mutex_unlock(&lock);

        int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd < 0 ? NULL : fdopendir(fd);
        if (dir != NULL) {
            ++my_folders;
            struct dirent* entry;
            while ((entry = readdir(dir)) != NULL) {
                if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
                    continue;
                }
                struct stat info;
                /* Stats the name relative to the open folder without following links. A link to a
                   folder is then neither counted nor descended into, and an entry that fails to
                   stat is skipped. */
                if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                if (S_ISDIR(info.st_mode)) {
                    /* Adds 2 for the '/' and the NUL. For "/a" and "b" that is 2+1+2 = 5 bytes,
                       for "/a/b". */
                    size_t length = strlen(path) + strlen(entry->d_name) + 2;
                    char* child = malloc(length);
                    snprintf(child, length, "%s/%s", path, entry->d_name);
                    pthread_mutex_lock(&lock);
                    push(child);
                    pthread_cond_signal(&more);
                    pthread_mutex_unlock(&lock);
                } else if (S_ISREG(info.st_mode)) {
                    ++my_files;
                    my_bytes += (unsigned long long)info.st_size;
                }
            }
            /* closedir also closes fd, which fdopendir took over. */
            closedir(dir);
        } else if (fd >= 0) {
            close(fd);
        }
        free(path);
        pthread_mutex_lock(&lock);
        --busy;
        /* Broadcast, not signal: when the last busy thread finishes on an empty stack, every
           waiter must wake in order to exit. */
        pthread_cond_broadcast(&more);
        pthread_mutex_unlock(&lock);
    }
    pthread_mutex_lock(&lock);
    files += my_files;
    folders += my_folders;
    bytes += my_bytes;
    pthread_mutex_unlock(&lock);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: floor THREADS ROOT...\n");
        return 2;
    }
    int threads = atoi(argv[1]);
    for (int i = 2; i < argc; ++i) {
        /* Roots go on the stack before any worker starts, so no lock is taken here. */
        push(strdup(argv[i]));
    }
    pthread_t* pool = calloc((size_t)threads, sizeof *pool);
    for (int t = 0; t < threads; ++t) {
        pthread_create(&pool[t], NULL, worker, NULL);
    }
    for (int t = 0; t < threads; ++t) {
        pthread_join(pool[t], NULL);
    }
    printf("%llu files, %llu folders, %llu bytes\n", files, folders, bytes);
    return 0;
}
