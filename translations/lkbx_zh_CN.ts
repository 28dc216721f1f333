<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AddCommand</name>
    <message>
        <source>--max-photo wants WIDTHxHEIGHT in pixels, such as 1920x1080, not &quot;%1&quot;</source>
        <translation>--max-photo 要的是以像素计的 宽x高，例如 1920x1080，而不是“%1”</translation>
    </message>
    <message>
        <source>Folder inside the archive to add to.</source>
        <translation>加入到档案中的哪个文件夹。</translation>
    </message>
    <message>
        <source>Add folders with everything below them.</source>
        <translation>连同其下的一切加入文件夹。</translation>
    </message>
    <message>
        <source>Shrink photos larger than WxH to fit (default: keep their size).</source>
        <translation>把大于 宽x高 的照片缩小到该尺寸以内（默认：保持原尺寸）。</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 是文件，不是文件夹</translation>
    </message>
    <message>
        <source>an archive holds at most %1 files and folders besides its root; it has %2, and these %3 would exceed that by %4</source>
        <translation>档案除根以外最多容纳 %1 个文件和文件夹；现有 %2 个，再加这 %3 个会超出 %4 个</translation>
    </message>
    <message>
        <source>not enough disk space for the archive</source>
        <translation>档案所在的磁盘空间不够</translation>
    </message>
    <message>
        <source>not added: %1</source>
        <translation>没有加入：%1</translation>
    </message>
    <message>
        <source>%1: not added: %2</source>
        <translation>%1：没有加入：%2</translation>
    </message>
    <message>
        <source>%1: stored as &quot;%2&quot;, since a name cannot contain \ / : * ? &quot; &lt; &gt; | or control characters</source>
        <translation>%1：保存为“%2”，因为名字不能包含 \ / : * ? &quot; &lt; &gt; | 或控制字符</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>已中断</translation>
    </message>
    <message>
        <source>%1; the archive could not be cut back: %2</source>
        <translation>%1；档案无法恢复原长度：%2</translation>
    </message>
    <message>
        <source>%1; nothing was added</source>
        <translation>%1；没有加入任何文件</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be added; the others were</source>
        <translation>%2 个文件中有 %1 个无法加入；其余的已经加入</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be added</source>
        <translation>%2 个文件中有 %1 个无法加入</translation>
    </message>
    <message>
        <source>1 file or folder found in the folders could not be added</source>
        <translation>文件夹中找到的 1 个文件或文件夹无法加入</translation>
    </message>
    <message>
        <source>%1 files or folders found in the folders could not be added</source>
        <translation>文件夹中找到的 %1 个文件或文件夹无法加入</translation>
    </message>
    <message>
        <source>Encrypts the files into the folder at PATH (the root when omitted), after its existing entries.
Photos get a thumbnail and, with --max-photo, are shrunk to fit (GIFs keep their size); video and
audio get their play length and a picture of the first frame, through the media pack.
A name already taken there gets a number before its extension (&quot;name (1).ext&quot;), and \ / : * ? &quot; &lt; &gt; | and
control characters become _; the stored paths are printed.
With -r a folder is added as a folder, with everything below it.
All or nothing: after an error or Ctrl-C the archive is exactly as it was before. Only a
photo that does not decode, a video or audio file the media pack cannot read, and with -r
an entry of a folder that cannot be read or named, are left out while the rest is added:
each is reported, and the exit status is 1 although the rest is in the archive.</source>
        <translation>把文件加密到 PATH 所指的文件夹（省略时为根）中，排在已有条目之后。照片会生成缩略图，给出 --max-photo 时缩小到该尺寸以内（GIF 保持原尺寸）；视频和音频经由媒体包取得播放长度和第一帧的画面。那里已被占用的名字在扩展名前加上编号（“name (1).ext”），\ / : * ? &quot; &lt; &gt; | 和控制字符变成 _；打印存入的路径。加上 -r 时文件夹作为文件夹加入，连同其下的一切。

全部成功或全部不变：出错或按 Ctrl-C 之后，档案与之前完全一样。只有无法解码的照片、媒体包读不了的视频或音频，以及加上 -r 时无法读取或命名的文件夹条目会被略过而其余的照常加入：每一个都会报告，即使其余的已在档案中，退出状态也是 1。</translation>
    </message>
    <message>
        <source>added %1 as /%2</source>
        <translation>已加入 %1，存为 /%2</translation>
    </message>
</context>
<context>
    <name>ArchivePaths</name>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 是文件，不是文件夹</translation>
    </message>
    <message>
        <source>no &quot;%1&quot; in %2</source>
        <translation>%2 中没有“%1”</translation>
    </message>
</context>
<context>
    <name>CatCommand</name>
    <message>
        <source>Writes the plaintext of the item at PATH to stdout. When its CRC-32 differs from the one
recorded at import, the whole plaintext is still written and the exit status is 3.</source>
        <translation>把 PATH 所指项目的明文写到标准输出。CRC-32 与加入时记录的不同时，仍写出全部明文，
退出状态为 3。</translation>
    </message>
    <message>
        <source>%1 is a folder; lkbx extract writes folders</source>
        <translation>%1 是文件夹；文件夹请用 lkbx extract 解密</translation>
    </message>
    <message>
        <source>%1: CRC-32 mismatch (%2 recorded, %3 computed): the plaintext may differ from the original file</source>
        <translation>%1：CRC-32 不符（记录为 %2，算得 %3）：明文可能与原文件不同</translation>
    </message>
    <message>
        <source>decrypted %1</source>
        <translation>已解密 %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation>显示本帮助。</translation>
    </message>
    <message>
        <source>Usage: lkbx %1

%2

Options:
</source>
        <translation>用法：lkbx %1

%2

选项：
</translation>
    </message>
    <message>
        <source>a password is never taken from an argument, where other users could read it; use --password-file FILE, the environment variable LKBX_PASSWORD or the prompt</source>
        <translation>密码从不取自命令行参数，因为其他用户能看到它；请用 --password-file FILE、环境变量 LKBX_PASSWORD 或提示输入</translation>
    </message>
    <message>
        <source> (see lkbx %1 --help)</source>
        <translation>（见 lkbx %1 --help）</translation>
    </message>
    <message>
        <source>usage: lkbx %1</source>
        <translation>用法：lkbx %1</translation>
    </message>
    <message>
        <source>Show no progress and no notes; warnings and errors still show.</source>
        <translation>不显示进度和提示；警告和错误照常显示。</translation>
    </message>
    <message>
        <source>Write a line on stderr for each item done.</source>
        <translation>每完成一个项目，在标准错误上写一行。</translation>
    </message>
    <message>
        <source>-q and -v exclude each other</source>
        <translation>-q 和 -v 不能同时使用</translation>
    </message>
</context>
<context>
    <name>CompactCommand</name>
    <message>
        <source>Writes the archive anew without its unused space: a new file beside it, every item&apos;s content
checked against its CRC-32 on the way, made durable and renamed over the archive.
Until then the archive is untouched; the folder needs room for the new file.
Exit status 3 when a content fails its CRC-32 (nothing is changed).</source>
        <translation>重写档案，去掉其中未使用的空间：在档案旁边写一个新文件，途中按 CRC-32 检查每个项目的内容，写入磁盘后改名替换档案。在此之前档案不受影响；所在文件夹需要有容纳新文件的空间。有内容未通过 CRC-32 检查时退出状态为 3（什么也不改变）。</translation>
    </message>
    <message>
        <source>Copy without checking the CRC-32 of each content.</source>
        <translation>复制时不检查每个内容的 CRC-32。</translation>
    </message>
    <message>
        <source>%1: %2 bytes before, %3 bytes now (%4 given back)</source>
        <translation>%1：之前 %2 字节，现在 %3 字节（腾出 %4）</translation>
    </message>
</context>
<context>
    <name>CreateCommand</name>
    <message>
        <source>--generate-password makes the password; it takes no --password-file</source>
        <translation>--generate-password 自己生成密码，不能同时给 --password-file</translation>
    </message>
    <message>
        <source>--generate-password needs a terminal to show the password on</source>
        <translation>--generate-password 需要终端来显示密码</translation>
    </message>
    <message>
        <source>Creates a new, empty archive. The password (1 to 16 characters) is asked twice on a terminal.
The archive&apos;s root takes the file&apos;s name.</source>
        <translation>创建一个新的空档案。在终端上输入两次密码（1 到 16 个字符）。
档案的根以文件名命名。</translation>
    </message>
    <message>
        <source>Replace an existing file.</source>
        <translation>替换已有的文件。</translation>
    </message>
    <message>
        <source>Make a random password of 16 characters (about 95 bits) and show it on the terminal only.</source>
        <translation>生成 16 个字符的随机密码（约 95 位），只显示在终端上。</translation>
    </message>
    <message>
        <source>%1 is a directory</source>
        <translation>%1 是目录</translation>
    </message>
    <message>
        <source>%1 already exists; use --force to replace it</source>
        <translation>%1 已经存在；用 --force 替换它</translation>
    </message>
    <message>
        <source>cannot create the archive %1: %2</source>
        <translation>无法创建档案 %1：%2</translation>
    </message>
    <message>
        <source>created %1. Remember the password: if it is forgotten, nobody can recover the archive&apos;s contents.</source>
        <translation>已创建 %1。请牢记密码：一旦忘记，谁也无法取回档案里的内容。</translation>
    </message>
</context>
<context>
    <name>ExtractCommand</name>
    <message>
        <source>--overwrite takes ask, all or skip, not &quot;%1&quot;</source>
        <translation>--overwrite 的值是 ask、all 或 skip，而不是“%1”</translation>
    </message>
    <message>
        <source>File “%1” already exists. [o]verwrite, overwrite [a]ll, [s]kip, skip a[l]l, [c]ancel? </source>
        <translation>文件“%1”已经存在。[o]覆盖，[a]全部覆盖，[s]跳过，[l]全部跳过，[c]取消？</translation>
    </message>
    <message>
        <source>Directory to decrypt into (default: the current one; made when missing).</source>
        <translation>解密到的目录（默认：当前目录；不存在时创建）。</translation>
    </message>
    <message>
        <source>For files that exist: ask on the terminal (default), overwrite all, or skip them.</source>
        <translation>已存在的文件：在终端上询问（默认）、全部覆盖或全部跳过。</translation>
    </message>
    <message>
        <source>%1: unsafe name written as “%2”</source>
        <translation>%1：名字不安全，写为“%2”</translation>
    </message>
    <message>
        <source>%1: “%2” is %3; written as “%4”</source>
        <translation>%1：“%2”是%3；写为“%4”</translation>
    </message>
    <message>
        <source>the archive</source>
        <translation>档案本身</translation>
    </message>
    <message>
        <source>a file written earlier by this extract</source>
        <translation>本次解密先前写出的文件</translation>
    </message>
    <message>
        <source>%1: CRC-32 mismatch (%2 recorded, %3 computed): the decrypted file may differ from the original; it is kept</source>
        <translation>%1：CRC-32 不符（记录为 %2，算得 %3）：解密的文件可能与原文件不同；已保留</translation>
    </message>
    <message>
        <source>%1: damaged archive: %2; not decrypted</source>
        <translation>%1：档案已损坏：%2；没有解密</translation>
    </message>
    <message>
        <source>“%1” already exists and there is no terminal to ask; use --overwrite all or --overwrite skip; decryption stopped</source>
        <translation>“%1”已经存在，又没有终端可以询问；请用 --overwrite all 或 --overwrite skip；解密已停止</translation>
    </message>
    <message>
        <source>decryption cancelled; “%1” is untouched</source>
        <translation>解密已取消；“%1”没有改动</translation>
    </message>
    <message>
        <source>interrupted; the file in progress was not written, the files decrypted before it stay</source>
        <translation>已中断；正在解密的文件没有写出，之前解密的文件保留</translation>
    </message>
    <message>
        <source>Decrypts the items and folders at the PATHs (the root when none is given) into DIR. A PATH
that names no entry as written is a pattern, as for ls, and stands for every entry it
matches. A folder contributes its contents: its items land in DIR, its subfolders (empty ones too) become
directories. Every file is checked against its CRC-32; a mismatch is reported, the file
kept, and the exit status is 3. Names that could reach outside DIR are changed and
reported.

Each file is written under a hidden temporary name beside its own and renamed when
complete: an interrupt or a failure leaves no partial file, and a file being
overwritten stays whole until then. A symbolic link in the way is replaced, never
written through. The archive itself and files this run wrote are never overwritten:
such an item gets a name like &quot;name (1).ext&quot;, which is reported. A directory in
an item&apos;s way is an error for that item (exit status 1); the others are still
decrypted. A symbolic link or a file where a subfolder&apos;s directory goes below DIR
is never gone through: it stops the run (exit status 1); the files decrypted
before it stay.</source>
        <translation>把各 PATH（没有给出时为根）所指的项目和文件夹解密到 DIR。不按原样指向任何条目的 PATH 是一个模式（与 ls 相同），代表它匹配的每个条目。文件夹贡献的是其内容：其中的项目放进 DIR，子文件夹（包括空的）成为目录。每个文件都按 CRC-32 检查；不符时报告、保留文件，退出状态为 3。可能通向 DIR 之外的名字会被改掉并报告。

每个文件先以隐藏的临时名字写在目标旁边，完成后才改名：中断或失败不会留下不完整的文件，被覆盖的文件在此之前保持完整。挡路的符号链接会被替换，从不经由它写入。档案本身和本次写出的文件从不被覆盖：这样的项目会得到“name (1).ext”一类的名字并报告。挡在项目路上的目录是该项目的错误（退出状态 1）；其他项目照常解密。DIR 下子文件夹的目录位置上的符号链接或文件从不穿过：它会停止本次运行（退出状态 1）；之前解密的文件保留。</translation>
    </message>
    <message>
        <source>decrypted %1 to %2</source>
        <translation>已把 %1 解密到 %2</translation>
    </message>
</context>
<context>
    <name>ImportPlan</name>
    <message>
        <source>%1: not added: cannot read the folder: %2</source>
        <translation>%1：没有加入：无法读取文件夹：%2</translation>
    </message>
    <message>
        <source>%1: not added: its name is not valid UTF-8</source>
        <translation>%1：没有加入：名字不是有效的 UTF-8</translation>
    </message>
    <message>
        <source>%1: not added: the path is too long</source>
        <translation>%1：没有加入：路径太长</translation>
    </message>
    <message>
        <source>%1: skipped, a link to a folder</source>
        <translation>%1：已跳过，是指向文件夹的链接</translation>
    </message>
    <message>
        <source>%1: skipped, the archive itself</source>
        <translation>%1：已跳过，是档案本身</translation>
    </message>
    <message>
        <source>%1: skipped, not a regular file</source>
        <translation>%1：已跳过，不是普通文件</translation>
    </message>
    <message>
        <source>%1: the path is too long</source>
        <translation>%1：路径太长</translation>
    </message>
    <message>
        <source>%1: cannot be added: its name is not valid UTF-8</source>
        <translation>%1：无法加入：名字不是有效的 UTF-8</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1：没有这个文件</translation>
    </message>
    <message>
        <source>%1: a folder; use -r to add it with everything below it</source>
        <translation>%1：是文件夹；用 -r 连同其下的一切加入</translation>
    </message>
    <message>
        <source>%1: the file system&apos;s root cannot be added</source>
        <translation>%1：文件系统的根不能加入</translation>
    </message>
    <message>
        <source>%1: the archive cannot be added to itself</source>
        <translation>%1：档案不能加入到它自己</translation>
    </message>
    <message>
        <source>%1: not a regular file</source>
        <translation>%1：不是普通文件</translation>
    </message>
</context>
<context>
    <name>InfoCommand</name>
    <message>
        <source>Archive:         %1</source>
        <translation>档案：           %1</translation>
    </message>
    <message>
        <source>Root:            %1</source>
        <translation>根：             %1</translation>
    </message>
    <message>
        <source>Nodes:           %1 of %2</source>
        <translation>节点：           %1 / %2</translation>
    </message>
    <message>
        <source>Folders:         %1</source>
        <translation>文件夹：         %1</translation>
    </message>
    <message>
        <source>Items:           %1</source>
        <translation>项目：           %1</translation>
    </message>
    <message>
        <source>  video          %1</source>
        <translation>  视频           %1</translation>
    </message>
    <message>
        <source>  photo          %1</source>
        <translation>  照片           %1</translation>
    </message>
    <message>
        <source>  audio          %1</source>
        <translation>  音频           %1</translation>
    </message>
    <message>
        <source>  text           %1</source>
        <translation>  文本           %1</translation>
    </message>
    <message>
        <source>  other          %1</source>
        <translation>  其它           %1</translation>
    </message>
    <message>
        <source>Plaintext size:  %1</source>
        <translation>明文大小：       %1</translation>
    </message>
    <message>
        <source>Encrypted size:  %1</source>
        <translation>密文大小：       %1</translation>
    </message>
    <message>
        <source>File size:       %1</source>
        <translation>文件大小：       %1</translation>
    </message>
    <message>
        <source>%1 bytes (%2)</source>
        <translation>%1 字节（%2）</translation>
    </message>
    <message>
        <source>Shows the number of nodes, the items by kind, the total plaintext and encrypted sizes of the items,
and the bytes of the file that no item uses any more (what deleted items left behind).</source>
        <translation>显示节点数、各类项目数、项目的明文和密文总大小，以及文件中不再被任何项目使用的字节数（删除的项目留下的空间）。</translation>
    </message>
    <message>
        <source>Unused size:     %1</source>
        <translation>未使用大小：     %1</translation>
    </message>
</context>
<context>
    <name>KindTexts</name>
    <message>
        <source>Archive</source>
        <translation>加密档案</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Video file</source>
        <translation>视频文件</translation>
    </message>
    <message>
        <source>Photo file</source>
        <translation>照片文件</translation>
    </message>
    <message>
        <source>Audio file</source>
        <translation>音频文件</translation>
    </message>
    <message>
        <source>Text file</source>
        <translation>文本文件</translation>
    </message>
    <message>
        <source>Other file</source>
        <translation>其它文件</translation>
    </message>
</context>
<context>
    <name>LsCommand</name>
    <message>
        <source>Name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Picture size</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Print a JSON array instead of a table.</source>
        <translation>打印 JSON 数组而不是表格。</translation>
    </message>
    <message>
        <source>Lists the names in the folder at PATH (the root when omitted), or the item at PATH alone.
With -l each entry&apos;s type, size, picture size and play length follow its name. A PATH
that names no entry as written is a pattern: *, ? and [...] in its names match as in the
shell, but never across a /, and \ takes the next character as it is. Every entry it
matches is listed by its path from the root, a folder as itself.</source>
        <translation>列出 PATH 所指文件夹（省略时为根）中的名字，或者只列出 PATH 所指的项目。加上 -l 时，名字后面跟着每个条目的类型、大小、画面尺寸和播放长度。不按原样指向任何条目的 PATH 是一个模式：名字中的 *、? 和 [...] 与 shell 中一样匹配，但从不跨过 /，\ 让下一个字符按原样匹配。它匹配的每个条目以从根开始的路径列出，文件夹列出它本身。</translation>
    </message>
    <message>
        <source>Show each entry&apos;s type, size, picture size and play length.</source>
        <translation>显示每个条目的类型、大小、画面尺寸和播放长度。</translation>
    </message>
    <message>
        <source>List everything below PATH too, as paths relative to it (to the root for a pattern).</source>
        <translation>也列出 PATH 以下的一切，以相对于它的路径表示（模式则相对于根）。</translation>
    </message>
</context>
<context>
    <name>MediaToolHandOff</name>
    <message>
        <source>cannot start %1 for &quot;%2&quot;: %3</source>
        <translation>无法为“%2”启动 %1：%3</translation>
    </message>
</context>
<context>
    <name>MkdirCommand</name>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 是文件，不是文件夹</translation>
    </message>
    <message>
        <source>Makes an empty folder at each PATH, after the existing entries of its parent folder,
all in one change. The name must not be taken in that folder (letter case of A-Z
ignored), must not be empty, &quot;.&quot; or &quot;..&quot;, and cannot contain \ / : * ? &quot; &lt; &gt; | or control
characters.</source>
        <translation>在每个 PATH 处新建一个空文件夹，排在其上级文件夹已有条目之后，全部在一次修改中完成。名字在该文件夹中不能已被占用（不区分 A-Z 的大小写），不能为空、“.”或“..”，也不能包含 \ / : * ? &quot; &lt; &gt; | 或控制字符。</translation>
    </message>
    <message>
        <source>Make missing parent folders too; a folder that exists is no error.</source>
        <translation>同时新建缺少的上级文件夹；已存在的文件夹不算错误。</translation>
    </message>
    <message>
        <source>made %1</source>
        <translation>已新建 %1</translation>
    </message>
</context>
<context>
    <name>NameMessages</name>
    <message>
        <source>folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: a name cannot contain any of the following characters:
%2</source>
        <translation>“%1”：名字不能包含下列任何字符：
%2</translation>
    </message>
    <message>
        <source>an archive holds at most %1 files and folders besides its root; this one is full</source>
        <translation>档案除根以外最多容纳 %1 个文件和文件夹；这个档案已满</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; already exists in %2; enter a new %3 name</source>
        <translation>%2 中已有名字“%1”；请输入新的%3名</translation>
    </message>
    <message>
        <source>a rename cannot change the extension; enter a new %1 name</source>
        <translation>重命名不能改变扩展名；请输入新的%1名</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is longer than %2 characters</source>
        <translation>“%1”超过 %2 个字符</translation>
    </message>
    <message>
        <source>a name cannot be empty; enter a new %1 name</source>
        <translation>名字不能为空；请输入新的%1名</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a name; enter a new %2 name</source>
        <translation>“%1”不能用作名字；请输入新的%2名</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: a name cannot contain control characters; enter a new %2 name</source>
        <translation>“%1”：名字不能包含控制字符；请输入新的%2名</translation>
    </message>
    <message>
        <source>file</source>
        <translation>文件</translation>
    </message>
</context>
<context>
    <name>NamePattern</name>
    <message>
        <source>nothing matches &quot;%1&quot;</source>
        <translation>没有与“%1”匹配的条目</translation>
    </message>
</context>
<context>
    <name>OpenArchive</name>
    <message>
        <source>%1: the node table is empty (NodeCount 0)</source>
        <translation>%1：节点表是空的（NodeCount 0）</translation>
    </message>
    <message>
        <source>%1: damaged node table: record %2 is more than one level below the one before it; the archive is left unchanged, since saving it would drop the records from there on</source>
        <translation>%1：节点表已损坏：记录 %2 比前一条记录低了不止一层；档案保持不变，因为保存会丢掉从那里开始的记录</translation>
    </message>
    <message>
        <source>%1: damaged archive: %2; the archive is left unchanged, since a change would carry the damage on (extract what it holds to keep it)</source>
        <translation>%1：档案已损坏：%2；档案保持不变，因为修改会延续损坏（要保留其内容，请解密出来）</translation>
    </message>
    <message>
        <source>%1: damaged archive: %2</source>
        <translation>%1：档案已损坏：%2</translation>
    </message>
    <message>
        <source>%1: not an archive, or its header is damaged: %2</source>
        <translation>%1：不是加密档案，或者文件头已损坏：%2</translation>
    </message>
    <message>
        <source>%1: wrong password</source>
        <translation>%1：密码错误</translation>
    </message>
    <message>
        <source>%1: interrupted</source>
        <translation>%1：已中断</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1：没有这个文件</translation>
    </message>
    <message>
        <source>%1: not a file</source>
        <translation>%1：不是文件</translation>
    </message>
    <message>
        <source>%1: a change that was interrupted (by a crash, a kill or a power loss) has been rolled back; the archive is as it was before that change</source>
        <translation>%1：一次被中断（崩溃、被终止或断电）的修改已经撤销；档案恢复到那次修改之前的状态</translation>
    </message>
    <message>
        <source>%1: damaged node table: it stops at record %2, which is more than one level below the one before it; the records from there on are ignored</source>
        <translation>%1：节点表已损坏：在记录 %2 处中止，它比前一条记录低了不止一层；从那里开始的记录被忽略</translation>
    </message>
    <message>
        <source>%1: damaged node table: %2 record(s) of no known kind (ImageIndex not 0 to 6), the first record %3; below 2 it is read as a folder, from 2 on as an item</source>
        <translation>%1：节点表已损坏：有 %2 条记录的类型未知（ImageIndex 不在 0 到 6 之间），第一条是记录 %3；小于 2 的按文件夹读取，2 及以上的按项目读取</translation>
    </message>
</context>
<context>
    <name>PasswdCommand</name>
    <message>
        <source>Changes the archive&apos;s password: names, pictures and contents are encrypted anew under the new
one into a new file beside the archive, each content checked against its CRC-32, made durable
and renamed over the archive. Until then the archive is untouched and opens with the old password.
The new password (1 to 16 characters) comes from --new-password-file, else LKBX_NEW_PASSWORD,
else it is asked twice on a terminal.</source>
        <translation>修改档案的密码：名字、图片和内容用新密码重新加密，写进档案旁边的一个新文件，每个内容都按 CRC-32 检查，写入磁盘后改名替换档案。在此之前档案不受影响，仍用旧密码打开。新密码（1 到 16 个字符）取自 --new-password-file，其次取自 LKBX_NEW_PASSWORD，再次在终端上询问两次。</translation>
    </message>
    <message>
        <source>%1: the password is changed. Remember the new one: if it is forgotten, nobody can recover the archive&apos;s contents.</source>
        <translation>%1：密码已修改。请牢记新密码：一旦忘记，谁也无法取回档案里的内容。</translation>
    </message>
</context>
<context>
    <name>PasswordSource</name>
    <message>
        <source>the password from %1 is not valid UTF-8 text; type it as UTF-8 or choose another</source>
        <translation>来自%1的密码不是有效的 UTF-8 文本；请以 UTF-8 输入或另选一个</translation>
    </message>
    <message>
        <source>cannot read the password file &quot;%1&quot;: %2</source>
        <translation>无法读取密码文件“%1”：%2</translation>
    </message>
    <message>
        <source>the password file</source>
        <translation>密码文件</translation>
    </message>
    <message>
        <source>the terminal</source>
        <translation>终端</translation>
    </message>
    <message>
        <source>the password cannot be empty</source>
        <translation>密码不能为空</translation>
    </message>
    <message>
        <source>the password is longer than %1 characters; nothing is cut from it</source>
        <translation>密码超过 %1 个字符；不会截短它</translation>
    </message>
    <message>
        <source>Read the password from the first line of FILE.</source>
        <translation>从 FILE 的第一行读取密码。</translation>
    </message>
    <message>
        <source>Password (1 to %1 characters): </source>
        <translation>密码（1 到 %1 个字符）：</translation>
    </message>
    <message>
        <source>Confirm password: </source>
        <translation>确认密码：</translation>
    </message>
    <message>
        <source>password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>new password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>New password (1 to %1 characters): </source>
        <translation>新密码（1 到 %1 个字符）：</translation>
    </message>
    <message>
        <source>Confirm the new password: </source>
        <translation>确认新密码：</translation>
    </message>
    <message>
        <source>no %1: give --%2 FILE, set %3, or run lkbx on a terminal</source>
        <translation>没有%1：请给出 --%2 FILE、设置 %3，或在终端上运行 lkbx</translation>
    </message>
    <message>
        <source>Read the new password from the first line of FILE.</source>
        <translation>从 FILE 的第一行读取新密码。</translation>
    </message>
    <message>
        <source>the %1 and its confirmation differ</source>
        <translation>%1和确认的不一致</translation>
    </message>
</context>
<context>
    <name>PlayCommand</name>
    <message>
        <source>--threads takes a number from 0 (every core) to 64</source>
        <translation>--threads 的值是 0（每个核心）到 64 的数</translation>
    </message>
    <message>
        <source>Plays the video or audio item at PATH straight out of the archive: the sound goes to the
audio device, the pictures to a plain window (closing it stops). With --null every frame
is decoded as fast as possible to nowhere and one line of figures is printed. An item that is not video or audio
is refused (status 1), a damaged one exits with status 2, and one played to its end
whose content fails its CRC-32 with status 3.</source>
        <translation>直接从档案中播放 PATH 所指的视频或音频项目：声音送到音频设备，画面显示在一个简单的窗口中
（关闭窗口即停止）。加上 --null 时尽快解码每一帧而不输出，并打印一行数据。不是视频或音频的
项目会被拒绝（状态 1），损坏的项目以状态 2 退出，播放到结尾而内容 CRC-32 不符的以状态 3 退出。</translation>
    </message>
    <message>
        <source>Decode to nowhere as fast as possible.</source>
        <translation>尽快解码，不输出。</translation>
    </message>
    <message>
        <source>Video decoding threads, 0 for every core (default: 1 with --null, else 0).</source>
        <translation>视频解码线程数，0 表示每个核心（默认：加 --null 时为 1，否则为 0）。</translation>
    </message>
    <message>
        <source>%1 is a folder; lkbx play plays items</source>
        <translation>%1 是文件夹；lkbx play 播放的是项目</translation>
    </message>
    <message>
        <source>%1 is not video or audio (its kind is %2); lkbx play plays only those</source>
        <translation>%1 不是视频或音频（类型为 %2）；lkbx play 只播放这两种</translation>
    </message>
    <message>
        <source>%1: no display to show the pictures on; playing the sound only</source>
        <translation>%1：没有显示器可以显示画面；只播放声音</translation>
    </message>
    <message>
        <source>%1: no audio or video that plays (damaged, or not a media file)</source>
        <translation>%1：没有可以播放的音频或视频（已损坏，或者不是媒体文件）</translation>
    </message>
    <message>
        <source>%1: CRC-32 mismatch (%2 recorded, %3 computed): what played may differ from the original file</source>
        <translation>%1：CRC-32 不符（记录为 %2，算得 %3）：播放的内容可能与原文件不同</translation>
    </message>
</context>
<context>
    <name>RenameCommand</name>
    <message>
        <source>Renames the folder or item at PATH. The new name must not be taken by another entry of the
same folder, must keep the extension (letter case of A-Z ignored),
must not be empty, &quot;.&quot; or &quot;..&quot;, and cannot contain \ / : * ? &quot; &lt; &gt; | or control characters.
A name that differs only in the letter case of A-Z changes nothing.</source>
        <translation>重命名 PATH 所指的文件夹或项目。新名字不能被同一文件夹中的其他条目占用，必须保留扩展名
（不区分 A-Z 的大小写），不能为空、“.”或“..”，也不能包含 \ / : * ? &quot; &lt; &gt; | 或控制字符。
只有 A-Z 大小写不同的名字不做任何改动。</translation>
    </message>
    <message>
        <source>the archive&apos;s root cannot be renamed</source>
        <translation>档案的根不能重命名</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already named so; nothing changed</source>
        <translation>“%1”已经是这个名字；没有改动</translation>
    </message>
    <message>
        <source>renamed %1 to %2</source>
        <translation>已把 %1 重命名为 %2</translation>
    </message>
</context>
<context>
    <name>RmCommand</name>
    <message>
        <source>Deletes the items at PATH, and with -r folders with everything below them.
All or nothing: every PATH is checked before anything is deleted, and after an error
or Ctrl-C the archive is exactly as it was. A path below another one given counts once.
The content of what is deleted stays in the file as unused space (see lkbx info).</source>
        <translation>删除 PATH 所指的项目；加上 -r 时也删除文件夹及其下的一切。全部成功或全部不变：删除任何东西之前先检查每个 PATH，出错或按 Ctrl-C 之后档案与之前完全一样。位于另一个给出路径之下的路径只算一次。被删除内容留在文件中，成为未使用的空间（见 lkbx info）。</translation>
    </message>
    <message>
        <source>Delete folders with everything below them.</source>
        <translation>删除文件夹及其下的一切。</translation>
    </message>
    <message>
        <source>the archive&apos;s root cannot be deleted</source>
        <translation>档案的根不能删除</translation>
    </message>
    <message>
        <source>%1 is a folder; use -r to delete it with everything below it</source>
        <translation>%1 是文件夹；要连同其下的一切删除，请用 -r</translation>
    </message>
</context>
<context>
    <name>VerifyCommand</name>
    <message>
        <source>Checks the header and the node table, that every item&apos;s regions lie inside the file and
keep the size identities, and every content against its CRC-32. Each problem is listed.
Exit status 2 when the archive is damaged, 3 when only CRC-32 checks failed.</source>
        <translation>检查文件头和节点表、每个项目的各区域是否都在文件之内并符合大小关系，以及每个内容的 CRC-32。
列出每一个问题。档案损坏时退出状态为 2，只有 CRC-32 检查失败时为 3。</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>已中断</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>记录 %1</translation>
    </message>
    <message>
        <source>archive</source>
        <translation>档案</translation>
    </message>
    <message>
        <source>%1: %2 nodes, %3 items checked, %4 problem</source>
        <translation>%1：%2 个节点，检查了 %3 个项目，%4 个问题</translation>
    </message>
    <message>
        <source>%1: %2 nodes, %3 items checked, %4 problems</source>
        <translation>%1：%2 个节点，检查了 %3 个项目，%4 个问题</translation>
    </message>
</context>
<context>
    <name>lkbx</name>
    <message>
        <source>create a new, empty archive</source>
        <translation>创建新的空档案</translation>
    </message>
    <message>
        <source>node count, items by kind, total sizes</source>
        <translation>节点数、各类项目数、总大小</translation>
    </message>
    <message>
        <source>list a folder&apos;s entries</source>
        <translation>列出文件夹的条目</translation>
    </message>
    <message>
        <source>make a folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>rename a folder or an item</source>
        <translation>重命名文件夹或项目</translation>
    </message>
    <message>
        <source>encrypt files into a folder of the archive</source>
        <translation>把文件加密到档案的文件夹中</translation>
    </message>
    <message>
        <source>write an item&apos;s plaintext to stdout</source>
        <translation>把项目的明文写到标准输出</translation>
    </message>
    <message>
        <source>play a video or audio item</source>
        <translation>播放视频或音频项目</translation>
    </message>
    <message>
        <source>decrypt items and folders into a directory</source>
        <translation>把项目和文件夹解密到目录</translation>
    </message>
    <message>
        <source>check every record and every content&apos;s CRC-32</source>
        <translation>检查每条记录和每个内容的 CRC-32</translation>
    </message>
    <message>
        <source>Usage: lkbx COMMAND [ARGUMENTS...]

Keeps files in a password-protected archive (.lkbx). Paths inside the archive are
names joined by &apos;/&apos; below the root; an empty path or &apos;/&apos; is the root.

Commands:
</source>
        <translation>用法：lkbx COMMAND [ARGUMENTS...]

把文件保存在有密码保护的加密档案（.lkbx）中。档案内的路径是根以下用“/”连接的名字；
空路径或“/”表示根。

命令：
</translation>
    </message>
    <message>
        <source>missing command (see lkbx --help)</source>
        <translation>缺少命令（见 lkbx --help）</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot; (see lkbx --help)</source>
        <translation>未知命令“%1”（见 lkbx --help）</translation>
    </message>
    <message>
        <source>cannot write the output</source>
        <translation>无法写出输出</translation>
    </message>
    <message>
        <source>
The password is read from --password-file FILE, else from the environment variable
LKBX_PASSWORD, else from a prompt on the terminal; never from an argument.

Exit status: 0 success, 1 usage error or failed operation, 2 wrong password, not an
archive or damaged archive (also when only part of the node table could be read),
3 CRC-32 mismatch, 130 interrupted (Ctrl-C, SIGTERM, SIGHUP).

Run &apos;lkbx COMMAND --help&apos; for the options of a command. --lang zh or --lang en with any
command chooses the language of its messages (default: the desktop&apos;s).</source>
        <translation>
密码取自 --password-file FILE，其次取自环境变量 LKBX_PASSWORD，再次在终端上提示输入；
从不取自命令行参数。

退出状态：0 成功，1 用法错误或操作失败，2 密码错误、不是加密档案或档案已损坏
（包括只能读出部分节点表时），3 CRC-32 不符，130 被中断（Ctrl-C、SIGTERM、SIGHUP）。

运行“lkbx COMMAND --help”查看命令的选项。任何命令加上 --lang zh 或 --lang en
可选择消息的语言（默认：随桌面）。</translation>
    </message>
    <message>
        <source>delete items, and folders with -r</source>
        <translation>删除项目，加 -r 时也删除文件夹</translation>
    </message>
    <message>
        <source>write the archive anew without its unused space</source>
        <translation>重写档案，去掉未使用的空间</translation>
    </message>
    <message>
        <source>change the archive&apos;s password</source>
        <translation>修改档案的密码</translation>
    </message>
</context>
</TS>
