#include <gtest/gtest.h>

#include <string>

#include "TFileArgument.h"

// What a command line or a media controller hands over, and the local path it names: every
// form a desktop writes, and what must never reach the open.
TEST(FileArgument, PathsAndUrls) {
  const struct {
    const char* argument;
    const char* folder;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"/music/a song.mp3", "", "/music/a song.mp3"},
      {"/music/100%25.mp3", "", "/music/100%25.mp3"},  // a path is never decoded
      {"song.mp3", "/home/me", "/home/me/song.mp3"},
      {"song.mp3", "/", "/song.mp3"},
      {"a:b.mp3", "/d", "/d/a:b.mp3"},
      {"song.mp3", "", nullptr},  // relative, with nothing to be relative to
      {"", "/d", nullptr},
      {"file:///music/a%20s%C3%B4ng.mp3", "", "/music/a s\xC3\xB4ng.mp3"},
      {"file:///music/%E9t%E9.mp3", "", "/music/\xE9t\xE9.mp3"},  // not UTF-8: its own bytes
      {"FILE:///x.mp3", "", "/x.mp3"},
      {"file://localhost/x.mp3", "", "/x.mp3"},
      {"file://LocalHost/x.mp3", "", "/x.mp3"},
      {"file:/x.mp3", "", "/x.mp3"},
      {"file:///x.mp3?q=1#t=3", "", "/x.mp3"},
      {"file://server/x.mp3", "", nullptr},
      {"file://localhost.evil/x.mp3", "", nullptr},
      {"file:x.mp3", "/d", nullptr},
      {"file://", "", nullptr},
      {"file:///x%zz.mp3", "", nullptr},
      {"file:///x%4", "", nullptr},
      {"file:///a%00b.mp3", "/d", nullptr},
      {"http://host/a.mp3", "/d", nullptr},
      {"https://host/a.mp3", "/d", nullptr},
      {"smb://host/share/a.mp3", "/d", nullptr},
      {"sftp://host/a.mp3", "/d", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const TFileArgument file(c.argument, c.folder);
    if (c.path == nullptr) {
      EXPECT_FALSE(file.Ok());
      EXPECT_EQ(file.Path(), "");
      EXPECT_NE(file.Error(), "");
    } else {
      EXPECT_TRUE(file.Ok()) << file.Error();
      EXPECT_EQ(file.Path(), c.path);
    }
  }
}

// A path made a URL for the bus and read back is the same path, byte for byte.
TEST(FileArgument, UrlOfReadsBack) {
  for (const std::string path :
       {"/a b/c.mp3", "/M\xC3\xBCsik/\xE9t\xE9 #1?.wav", "/100%/x;y=z&w.mp3", "/tab\there"}) {
    SCOPED_TRACE(path);
    const std::string url = TFileArgument::UrlOf(path);
    // Plain ASCII that no reader takes for anything but the path.
    EXPECT_EQ(url.substr(7).find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789/-._~%"),
              std::string::npos)
        << url;
    const TFileArgument back(url, "");
    EXPECT_EQ(back.Path(), path) << url;
  }
  EXPECT_EQ(TFileArgument::UrlOf("/a b/\xC3\xA9.mp3"), "file:///a%20b/%C3%A9.mp3");
}
