<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ArchiveCommands</name>
    <message>
        <source>新建加密档案</source>
        <translation>New archive</translation>
    </message>
    <message>
        <source>加密档案 (*.lkbx)</source>
        <translation>Encrypted archives (*.lkbx)</translation>
    </message>
    <message>
        <source>打开加密档案失败。</source>
        <translation>The archive could not be opened.</translation>
    </message>
    <message>
        <source>加密档案上次的修改没有完成（程序被中止或断电），已经恢复到修改之前的状态。</source>
        <translation>The last change to the archive did not finish (the program was stopped or the power failed). The archive has been restored to its state before that change.</translation>
    </message>
    <message>
        <source>加密档案旁边有一份不属于它现在状态的修改记录，没有使用，已经另存。

%1</source>
        <translation>A change record next to the archive does not belong to its present state. It was not used and has been set aside.

%1</translation>
    </message>
    <message>
        <source>加密档案已经损坏，只能查看和解密，不能修改。

原因: %1</source>
        <translation>The archive is damaged. It can be viewed and decrypted, but not changed.

Reason: %1</translation>
    </message>
    <message>
        <source>这次的修改没有保存，加密档案也无法重新读取，已经关闭。</source>
        <translation>This change was not saved, and the archive could not be read again, so it has been closed.</translation>
    </message>
    <message>
        <source>这次的修改已经撤销，文件夹列表已经按磁盘上的加密档案重新载入（包括其他程序所做的修改）。</source>
        <translation>This change has been undone. The folder list has been reloaded from the archive on disk (including changes made by other programs).</translation>
    </message>
    <message>
        <source>加密档案里的文件总数不能超过%1个，已经有%2个文件了。</source>
        <translation>An archive can hold at most %1 files; this one already holds %2.</translation>
    </message>
    <message>
        <source>确实要删除选中的 %1 个项目吗？

其中共有 %2 个文件，大小 %3。删除之后不能恢复。</source>
        <translation>Delete the %1 selected entries?

They hold %2 files of %3 in all. Deleted entries cannot be brought back.</translation>
    </message>
    <message>
        <source>另一个程序正在修改这个加密档案，请稍后再试。加密档案没有改变。</source>
        <translation>Another program is changing this archive. Please try again later. The archive is unchanged.</translation>
    </message>
    <message>
        <source>加密档案中有内容没有通过 CRC-32 校验，没有改变加密档案。请先解密保存其中的文件。

原因: %1</source>
        <translation>A content of the archive failed its CRC-32 check, so the archive was not changed. Decrypt and save its files first.

Reason: %1</translation>
    </message>
    <message>
        <source>操作没有完成，加密档案没有改变。

原因: %1</source>
        <translation>The operation did not complete. The archive is unchanged.

Reason: %1</translation>
    </message>
    <message>
        <source>已经取消，加密档案没有改变。</source>
        <translation>Cancelled. The archive is unchanged.</translation>
    </message>
    <message>
        <source>密码已经修改，请务必牢记新密码，一旦忘记密码，我们也无法为您取回。</source>
        <translation>The password has been changed. Be sure to remember the new one: if it is forgotten, nobody can recover it for you.</translation>
    </message>
    <message>
        <source>加密档案压缩完成，腾出了 %1 的空间。</source>
        <translation>The archive has been compacted; %1 were freed.</translation>
    </message>
</context>
<context>
    <name>AudioStreamMenu</name>
    <message>
        <source>语言%1</source>
        <translation>Language %1</translation>
    </message>
    <message>
        <source>语言%1(%2)</source>
        <translation>Language %1 (%2)</translation>
    </message>
</context>
<context>
    <name>BrowserTexts</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>视频文件</source>
        <translation>Video file</translation>
    </message>
    <message>
        <source>照片文件</source>
        <translation>Photo file</translation>
    </message>
    <message>
        <source>音频文件</source>
        <translation>Audio file</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text file</translation>
    </message>
    <message>
        <source>其它文件</source>
        <translation>Other file</translation>
    </message>
</context>
<context>
    <name>ChangeReport</name>
    <message>
        <source>加密档案在打开之后被其他程序修改过，这次的修改没有保存。</source>
        <translation>Another program changed the archive after it was opened. This change was not saved.</translation>
    </message>
    <message>
        <source>加密档案正在被其他程序修改，请稍后再试。</source>
        <translation>Another program is changing the archive. Please try again later.</translation>
    </message>
    <message>
        <source>保存加密档案的文件列表失败。

加密档案文件名: %1
原因: %2

%3</source>
        <translation>The archive&apos;s file list could not be saved.

Archive: %1
Reason: %2

%3</translation>
    </message>
</context>
<context>
    <name>CrcWarning</name>
    <message>
        <source>不明原因导致“%1”的CRC32检验码错误，解密文件与原文件可能发生更改。</source>
        <translation>The CRC-32 checksum of &quot;%1&quot; does not match for an unknown reason. The decrypted file may differ from the original.</translation>
    </message>
</context>
<context>
    <name>DecryptCommands</name>
    <message>
        <source>解密到:</source>
        <translation>Decrypt to:</translation>
    </message>
</context>
<context>
    <name>DecryptTexts</name>
    <message>
        <source>……等共 %1 项</source>
        <translation>... %1 in all</translation>
    </message>
    <message>
        <source>创建文件夹“%1”失败，中止解密。</source>
        <translation>The folder &quot;%1&quot; could not be created. Decryption stopped.</translation>
    </message>
    <message>
        <source>不能解密到加密档案本身，请选择其他文件名。</source>
        <translation>Cannot decrypt onto the archive itself. Please choose another file name.</translation>
    </message>
    <message>
        <source>以下项目的名称不能直接用作文件名，已改用其他名称保存：</source>
        <translation>The names of these items cannot be used as file names as they are, so they were saved under other names:</translation>
    </message>
    <message>
        <source>以下项目没有解密：</source>
        <translation>These items were not decrypted:</translation>
    </message>
    <message>
        <source>解密完成。</source>
        <translation>Decryption finished.</translation>
    </message>
    <message>
        <source>解密已取消，其余文件没有解密。</source>
        <translation>Decryption was cancelled; the remaining files were not decrypted.</translation>
    </message>
    <message>
        <source>解密因错误中止，其余文件没有解密。</source>
        <translation>Decryption stopped on an error; the remaining files were not decrypted.</translation>
    </message>
    <message>
        <source>
写入：%1 个文件（其中改名：%2 个）
跳过：%3 个
失败：%4 个</source>
        <translation>
Written: %1 files (renamed: %2)
Skipped: %3
Failed: %4</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Explanation</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 file</translation>
    </message>
    <message>
        <source>编码(&amp;E):</source>
        <translation>&amp;Encoding:</translation>
    </message>
</context>
<context>
    <name>EncryptFileTypes</name>
    <message>
        <source>所有文件(&amp;A)...</source>
        <translation>&amp;All Files...</translation>
    </message>
    <message>
        <source>视频文件(&amp;V)...</source>
        <translation>&amp;Video Files...</translation>
    </message>
    <message>
        <source>照片文件(&amp;P)...</source>
        <translation>&amp;Photo Files...</translation>
    </message>
    <message>
        <source>音频文件(&amp;U)...</source>
        <translation>A&amp;udio Files...</translation>
    </message>
    <message>
        <source>文本文件(&amp;T)...</source>
        <translation>&amp;Text Files...</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>视频文件</source>
        <translation>Video file</translation>
    </message>
    <message>
        <source>照片文件</source>
        <translation>Photo file</translation>
    </message>
    <message>
        <source>音频文件</source>
        <translation>Audio file</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text file</translation>
    </message>
</context>
<context>
    <name>EncryptTexts</name>
    <message>
        <source>解码器读取应用程序库文件失败。</source>
        <translation>The decoder could not load its library files.</translation>
    </message>
    <message>
        <source>获取视频文件信息失败，中止加密文件“%1”。</source>
        <translation>Could not read the video file&apos;s details. Stopped encrypting &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>获取音频文件信息失败，中止加密文件“%1”。</source>
        <translation>Could not read the audio file&apos;s details. Stopped encrypting &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>加密文件完成，其中加密成功%1个，加密失败%2个。</source>
        <translation>Encryption finished: %1 succeeded, %2 failed.</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>已撤销</source>
        <translation>Undone</translation>
    </message>
    <message>
        <source>加密文件已中止，加密档案没有改变，已加密的%1个文件也已撤销。</source>
        <translation>Encryption was stopped. The archive is unchanged; the %1 files already encrypted were undone.</translation>
    </message>
    <message>
        <source>加密档案里的文件总数不能超过%1个，已超过%2个。</source>
        <translation>An archive can hold at most %1 files; this would be %2 too many.</translation>
    </message>
</context>
<context>
    <name>ItemReaders</name>
    <message>
        <source>解密照片文件CRC32检验码错误。</source>
        <translation>The CRC-32 checksum of the decrypted photo does not match.</translation>
    </message>
    <message>
        <source>照片文件无法显示，它的内容不是可以识别的图片格式。</source>
        <translation>The photo cannot be shown: its content is not in a picture format that can be recognised.</translation>
    </message>
</context>
<context>
    <name>ItemSaveDialog</name>
    <message>
        <source>解密到</source>
        <translation>Decrypt to</translation>
    </message>
    <message>
        <source>视频文件(*</source>
        <translation>Video files (*</translation>
    </message>
    <message>
        <source>照片文件(*</source>
        <translation>Photo files (*</translation>
    </message>
    <message>
        <source>音频文件(*</source>
        <translation>Audio files (*</translation>
    </message>
    <message>
        <source>文本文件(*</source>
        <translation>Text files (*</translation>
    </message>
    <message>
        <source>未知文件(*</source>
        <translation>Other files (*</translation>
    </message>
</context>
<context>
    <name>PasswordField</name>
    <message>
        <source>（最多%1个字符）</source>
        <translation>(at most %1 characters)</translation>
    </message>
    <message>
        <source>密码最多%1个字符，输入的密码过长，请重新输入。</source>
        <translation>A password has at most %1 characters. This one is too long; please enter it again.</translation>
    </message>
</context>
<context>
    <name>PasswordStrengthMeter</name>
    <message>
        <source>约 %1 亿年</source>
        <translation>about %1 hundred million years</translation>
    </message>
    <message>
        <source>约 %1 万年</source>
        <translation>about %1 × 10,000 years</translation>
    </message>
    <message>
        <source>约 %1 年</source>
        <translation>about %1 years</translation>
    </message>
    <message>
        <source>约 %1 天</source>
        <translation>about %1 days</translation>
    </message>
    <message>
        <source>约 %1 小时</source>
        <translation>about %1 hours</translation>
    </message>
    <message>
        <source>约 %1 分钟</source>
        <translation>about %1 minutes</translation>
    </message>
    <message>
        <source>约 %1 秒</source>
        <translation>about %1 seconds</translation>
    </message>
    <message>
        <source>不到 1 秒</source>
        <translation>less than a second</translation>
    </message>
    <message>
        <source>超过一万亿年</source>
        <translation>more than a trillion years</translation>
    </message>
    <message>
        <source>很弱</source>
        <translation>very weak</translation>
    </message>
    <message>
        <source>弱</source>
        <translation>weak</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>fair</translation>
    </message>
    <message>
        <source>强</source>
        <translation>strong</translation>
    </message>
    <message>
        <source>密码强度：%1。拿到档案副本的人每秒可猜 100 亿次，猜中需%2。</source>
        <translation>Password strength: %1. Someone with a copy of the archive can try 10 billion guesses a second and would need %2.</translation>
    </message>
    <message>
        <source>
建议用更长、更随机的密码，或点“生成”。</source>
        <translation>
Use a longer, more random password, or click &quot;Generate&quot;.</translation>
    </message>
</context>
<context>
    <name>PlaySpeeds</name>
    <message>
        <source>10倍快播(&amp;A)</source>
        <translation>1&amp;0× Faster</translation>
    </message>
    <message>
        <source>8倍快播(&amp;B)</source>
        <translation>&amp;8× Faster</translation>
    </message>
    <message>
        <source>6倍快播(&amp;C)</source>
        <translation>&amp;6× Faster</translation>
    </message>
    <message>
        <source>4倍快播(&amp;D)</source>
        <translation>&amp;4× Faster</translation>
    </message>
    <message>
        <source>2倍快播(&amp;E)</source>
        <translation>&amp;2× Faster</translation>
    </message>
    <message>
        <source>正常速度(&amp;N)</source>
        <translation>&amp;Normal Speed</translation>
    </message>
    <message>
        <source>2倍慢播(&amp;F)</source>
        <translation>2× &amp;Slower</translation>
    </message>
    <message>
        <source>4倍慢播(&amp;G)</source>
        <translation>4× S&amp;lower</translation>
    </message>
    <message>
        <source>6倍慢播(&amp;H)</source>
        <translation>6× Sl&amp;ower</translation>
    </message>
    <message>
        <source>8倍慢播(&amp;I)</source>
        <translation>8× Slo&amp;wer</translation>
    </message>
    <message>
        <source>10倍慢播(&amp;J)</source>
        <translation>&amp;10× Slower</translation>
    </message>
</context>
<context>
    <name>SubtitleStreamMenu</name>
    <message>
        <source>关闭字幕(&amp;O)</source>
        <translation>&amp;Off</translation>
    </message>
    <message>
        <source>字幕%1</source>
        <translation>Subtitles %1</translation>
    </message>
    <message>
        <source>字幕%1(%2)</source>
        <translation>Subtitles %1 (%2)</translation>
    </message>
</context>
<context>
    <name>TFmPlayer</name>
    <message>
        <source>Arkelo - 视频播放器</source>
        <translation>Arkelo - Player</translation>
    </message>
</context>
<context>
    <name>TextDecoding</name>
    <message>
        <source>UTF-8 (带 BOM)</source>
        <translation>UTF-8 (with BOM)</translation>
    </message>
</context>
<context>
    <name>arkelo::ItemListModel</name>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
</context>
<context>
    <name>arkelo::RecentArchivesMenu</name>
    <message>
        <source>最近打开(&amp;J)</source>
        <translation>Recen&amp;t Archives</translation>
    </message>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>（不记录）</source>
        <translation>(not remembered)</translation>
    </message>
    <message>
        <source>清除列表(&amp;C)</source>
        <translation>&amp;Clear List</translation>
    </message>
    <message>
        <source>记录最近打开的加密档案(&amp;R)</source>
        <translation>&amp;Remember Recent Archives</translation>
    </message>
</context>
<context>
    <name>arkelo::TArchiveBrowser</name>
    <message>
        <source>文件夹，共有%1个项目</source>
        <translation>Folder, %1 items</translation>
    </message>
    <message>
        <source>视频文件</source>
        <translation>Video file</translation>
    </message>
    <message>
        <source>音频文件</source>
        <translation>Audio file</translation>
    </message>
    <message>
        <source>照片文件</source>
        <translation>Photo file</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text file</translation>
    </message>
    <message>
        <source>其它文件</source>
        <translation>Other file</translation>
    </message>
    <message>
        <source>选定 %1 个项目</source>
        <translation>%1 items selected</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmAbout</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>把照片、视频、音频、文本和其它文件加密保存在一个加密档案里。</source>
        <translation>Keeps photos, videos, music, texts and other files encrypted in one archive.</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmChangePassword</name>
    <message>
        <source>修改密码</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>原密码：</source>
        <translation>Current password:</translation>
    </message>
    <message>
        <source>新密码%1：</source>
        <translation>New password %1:</translation>
    </message>
    <message>
        <source>确认新密码：</source>
        <translation>Confirm the new password:</translation>
    </message>
    <message>
        <source>原密码不正确，请重新输入。</source>
        <translation>The current password is wrong. Please enter it again.</translation>
    </message>
    <message>
        <source>新密码不能为空，请输入一个密码。</source>
        <translation>The new password cannot be empty. Please enter a password.</translation>
    </message>
    <message>
        <source>新密码和确认密码不一致，请重新输入。</source>
        <translation>The new password and its confirmation differ. Please enter them again.</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmEncryptFile</name>
    <message>
        <source>加密文件</source>
        <translation>Encrypt Files</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>开始加密</source>
        <translation>Encrypt</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>没有文件，请先添加文件。</source>
        <translation>There are no files. Please add files first.</translation>
    </message>
    <message>
        <source>加密档案所在的磁盘空间不够。</source>
        <translation>The disk that holds the archive does not have enough free space.</translation>
    </message>
    <message>
        <source>正在加密文件，您确认要中止加密文件吗？</source>
        <translation>Files are being encrypted. Do you really want to stop?</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmEncryptOptions</name>
    <message>
        <source>加密选项</source>
        <translation>Encryption Options</translation>
    </message>
    <message>
        <source>加密到下面文件夹</source>
        <translation>Encrypt into this folder</translation>
    </message>
    <message>
        <source>最大照片尺寸</source>
        <translation>Largest photo size</translation>
    </message>
    <message>
        <source>原始尺寸</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>自定义(宽*高)</source>
        <translation>Custom (width * height)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Explanation</translation>
    </message>
    <message>
        <source>如果原始照片尺寸超过设置的最大尺寸，则缩小原始照片尺寸到设置的最大尺寸，如果没有超过，则保留原始照片尺寸。</source>
        <translation>A photo larger than the largest size set here is scaled down to that size; a smaller one keeps its original size.</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmHintDlg</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>覆盖</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>全部覆盖</source>
        <translation>Overwrite All</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>全部跳过</source>
        <translation>Skip All</translation>
    </message>
    <message>
        <source>取消解密</source>
        <translation>Cancel Decryption</translation>
    </message>
    <message>
        <source>文件“%1”已经存在，请选择下面操作。</source>
        <translation>The file &quot;%1&quot; already exists. Please choose what to do.</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmImage</name>
    <message>
        <source>Arkelo - 照片查看器</source>
        <translation>Arkelo - Photo Viewer</translation>
    </message>
    <message>
        <source>实际大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>Fit to Window</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>逆时针旋转90度</source>
        <translation>Rotate 90° Counterclockwise</translation>
    </message>
    <message>
        <source>顺时针旋转90度</source>
        <translation>Rotate 90° Clockwise</translation>
    </message>
    <message>
        <source>复制到粘贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>解密</source>
        <translation>Decrypt</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmLogin</name>
    <message>
        <source>打开加密档案</source>
        <translation>Open Archive</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请输入上面加密档案密码%1：</source>
        <translation>Enter the password of the archive above %1:</translation>
    </message>
    <message>
        <source>请输入加密档案密码。</source>
        <translation>Please enter the archive&apos;s password.</translation>
    </message>
    <message>
        <source>加密档案密码错误，请重新输入。</source>
        <translation>Wrong password. Please enter it again.</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmMain</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>创建加密档案(&amp;N)...</source>
        <translation>&amp;New Archive...</translation>
    </message>
    <message>
        <source>打开加密档案(&amp;A)...</source>
        <translation>Open &amp;Archive...</translation>
    </message>
    <message>
        <source>关闭加密档案(&amp;C)</source>
        <translation>&amp;Close Archive</translation>
    </message>
    <message>
        <source>锁定(&amp;L)</source>
        <translation>&amp;Lock</translation>
    </message>
    <message>
        <source>自动锁定(&amp;U)</source>
        <translation>A&amp;uto Lock</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>新建文件夹(&amp;F)...</source>
        <translation>New &amp;Folder...</translation>
    </message>
    <message>
        <source>加密文件(&amp;E)</source>
        <translation>&amp;Encrypt Files</translation>
    </message>
    <message>
        <source>解密(&amp;D)...</source>
        <translation>&amp;Decrypt...</translation>
    </message>
    <message>
        <source>重命名(&amp;R)</source>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>状态栏(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>文件夹(&amp;F)</source>
        <translation>&amp;Folders</translation>
    </message>
    <message>
        <source>大图标(&amp;G)</source>
        <translation>Lar&amp;ge Icons</translation>
    </message>
    <message>
        <source>小图标(&amp;M)</source>
        <translation>S&amp;mall Icons</translation>
    </message>
    <message>
        <source>列表(&amp;L)</source>
        <translation>&amp;List</translation>
    </message>
    <message>
        <source>详细资料(&amp;D)</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>在线帮助(&amp;H)</source>
        <translation>Online &amp;Help</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>欢迎使用(&amp;W)</source>
        <translation>&amp;Welcome</translation>
    </message>
    <message>
        <source>检查更新(&amp;C)</source>
        <translation>&amp;Check for Updates</translation>
    </message>
    <message>
        <source>&amp;1 分钟</source>
        <translation>&amp;1 minute</translation>
    </message>
    <message>
        <source>&amp;5 分钟</source>
        <translation>&amp;5 minutes</translation>
    </message>
    <message>
        <source>1&amp;0 分钟</source>
        <translation>1&amp;0 minutes</translation>
    </message>
    <message>
        <source>&amp;30 分钟</source>
        <translation>&amp;30 minutes</translation>
    </message>
    <message>
        <source>&amp;60 分钟</source>
        <translation>&amp;60 minutes</translation>
    </message>
    <message>
        <source>从不(&amp;N)</source>
        <translation>&amp;Never</translation>
    </message>
    <message>
        <source>压缩档案(&amp;M)...</source>
        <translation>Co&amp;mpact Archive...</translation>
    </message>
    <message>
        <source>修改密码(&amp;P)...</source>
        <translation>Change &amp;Password...</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>删除(&amp;L)</source>
        <translation>De&amp;lete</translation>
    </message>
    <message>
        <source>未使用空间: %1</source>
        <translation>Unused space: %1</translation>
    </message>
    <message>
        <source>幻灯片放映(&amp;W)</source>
        <translation>Slide Sho&amp;w</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmNewArchive</name>
    <message>
        <source>保存到</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>加密档案(*.lkbx)</source>
        <translation>Encrypted archives (*.lkbx)</translation>
    </message>
    <message>
        <source>创建加密档案</source>
        <translation>Create Archive</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>加密档案文件名：</source>
        <translation>Archive file:</translation>
    </message>
    <message>
        <source>密码%1：</source>
        <translation>Password %1:</translation>
    </message>
    <message>
        <source>确认密码：</source>
        <translation>Confirm password:</translation>
    </message>
    <message>
        <source>密码不能为空，请输入一个密码。</source>
        <translation>The password cannot be empty. Please enter a password.</translation>
    </message>
    <message>
        <source>确认密码不能为空，请输入确认密码。</source>
        <translation>Please enter the password a second time to confirm it.</translation>
    </message>
    <message>
        <source>密码和确认密码不一致，请重新输入密码。</source>
        <translation>The two passwords differ. Please enter the password again.</translation>
    </message>
    <message>
        <source>创建加密档案失败，请重新设置加密档案文件名。</source>
        <translation>The archive could not be created. Please choose another file name.</translation>
    </message>
    <message>
        <source>加密档案创建完成，请务必牢记您的密码，一旦忘记密码，我们也无法为您取回。<byte value="xd"/>
<byte value="xd"/>
加密档案文件名: </source>
        <translation>The archive has been created. Be sure to remember your password: once it is forgotten, nobody can recover it for you.<byte value="xd"/>
<byte value="xd"/>
Archive: </translation>
    </message>
</context>
<context>
    <name>arkelo::TFmNewFolder</name>
    <message>
        <source>新建文件夹</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>新文件夹名:</source>
        <translation>Folder name:</translation>
    </message>
    <message>
        <source>这个名字已经存在，请重新输入一个新文件夹名。</source>
        <translation>That name already exists. Please enter another folder name.</translation>
    </message>
    <message>
        <source>新文件夹名</source>
        <translation>folder name</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmPlayer</name>
    <message>
        <source>播放(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>视频播放器载入库文件失败。</source>
        <translation>The player could not load its library files.</translation>
    </message>
    <message>
        <source>打开视频文件失败。</source>
        <translation>The video file could not be opened.</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>暂停(&amp;A)</source>
        <translation>P&amp;ause</translation>
    </message>
    <message>
        <source>停止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>上个(&amp;R)</source>
        <translation>P&amp;revious</translation>
    </message>
    <message>
        <source>上一个(&amp;R)</source>
        <translation>P&amp;revious</translation>
    </message>
    <message>
        <source>下个(&amp;N)</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>下一个(&amp;N)</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>全屏幕(&amp;F)	Esc</source>
        <translation>&amp;Full Screen	Esc</translation>
    </message>
    <message>
        <source>顶部显示(&amp;T)</source>
        <translation>Stay on &amp;Top</translation>
    </message>
    <message>
        <source>从不顶部显示(&amp;N)</source>
        <translation>&amp;Never on Top</translation>
    </message>
    <message>
        <source>播放时顶部显示(&amp;P)</source>
        <translation>On Top While &amp;Playing</translation>
    </message>
    <message>
        <source>总是顶部显示(&amp;A)</source>
        <translation>&amp;Always on Top</translation>
    </message>
    <message>
        <source>显示尺寸(&amp;Z)</source>
        <translation>Si&amp;ze</translation>
    </message>
    <message>
        <source>播放速度(&amp;E)</source>
        <translation>Sp&amp;eed</translation>
    </message>
    <message>
        <source>语言(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>声道(&amp;C)</source>
        <translation>&amp;Channels</translation>
    </message>
    <message>
        <source>左声道(&amp;L)</source>
        <translation>&amp;Left Channel</translation>
    </message>
    <message>
        <source>右声道(&amp;R)</source>
        <translation>&amp;Right Channel</translation>
    </message>
    <message>
        <source>立体声(&amp;S)</source>
        <translation>&amp;Stereo</translation>
    </message>
    <message>
        <source>音量(&amp;V)</source>
        <translation>&amp;Volume</translation>
    </message>
    <message>
        <source>静音(&amp;M)</source>
        <translation>&amp;Mute</translation>
    </message>
    <message>
        <source>减少音量(&amp;D)</source>
        <translation>&amp;Decrease Volume</translation>
    </message>
    <message>
        <source>增加音量(&amp;I)</source>
        <translation>&amp;Increase Volume</translation>
    </message>
    <message>
        <source>默认(&amp;D)</source>
        <translation>&amp;Defaults</translation>
    </message>
    <message>
        <source>下一帧(&amp;K)</source>
        <translation>Next Fra&amp;me</translation>
    </message>
    <message>
        <source>上一帧(&amp;B)</source>
        <translation>Frame &amp;Back</translation>
    </message>
    <message>
        <source>A-B 循环(&amp;O)</source>
        <translation>A-B L&amp;oop</translation>
    </message>
    <message>
        <source>设置起点 A(&amp;A)</source>
        <translation>Set Start &amp;A</translation>
    </message>
    <message>
        <source>设置终点 B(&amp;B)</source>
        <translation>Set End &amp;B</translation>
    </message>
    <message>
        <source>清除循环(&amp;C)</source>
        <translation>&amp;Clear Loop</translation>
    </message>
    <message>
        <source>字幕(&amp;U)</source>
        <translation>S&amp;ubtitles</translation>
    </message>
    <message>
        <source>从上次停止处继续(&amp;G)</source>
        <translation>Resume from Last &amp;Position</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmProgress</name>
    <message>
        <source>正在解密</source>
        <translation>Decrypting</translation>
    </message>
    <message>
        <source>取消解密</source>
        <translation>Cancel Decryption</translation>
    </message>
    <message>
        <source>正在解密文件，您确认要取消解密文件吗？</source>
        <translation>Files are being decrypted. Do you really want to cancel?</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmRename</name>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>新文件名:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>这个名字已经存在，请重新输入一个新文件名。</source>
        <translation>That name already exists. Please enter another name.</translation>
    </message>
    <message>
        <source>重命名不能改变扩展名，请重新输入一个新文件名。</source>
        <translation>Renaming cannot change the extension. Please enter another name.</translation>
    </message>
    <message>
        <source>新文件名</source>
        <translation>name</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmRewrite</name>
    <message>
        <source>正在修改密码</source>
        <translation>Changing the Password</translation>
    </message>
    <message>
        <source>正在压缩档案</source>
        <translation>Compacting the Archive</translation>
    </message>
    <message>
        <source>正在用新密码重新加密档案中的全部内容……</source>
        <translation>Encrypting everything in the archive anew under the new password…</translation>
    </message>
    <message>
        <source>正在去掉档案中不再使用的空间……</source>
        <translation>Removing the space the archive no longer uses…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>arkelo::TFmWelcom</name>
    <message>
        <source>欢迎使用（Arkelo）</source>
        <translation>Welcome (Arkelo)</translation>
    </message>
    <message>
        <source>不再显示这个窗口</source>
        <translation>Do not show this window again</translation>
    </message>
    <message>
        <source>创建加密档案...</source>
        <translation>Create Archive...</translation>
    </message>
    <message>
        <source>打开加密档案...</source>
        <translation>Open Archive...</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>最近打开的加密档案(&amp;R)：</source>
        <translation>&amp;Recent archives:</translation>
    </message>
    <message>
        <source>Arkelo将多个文件打包加密到一个文件，形成一个加密档案。<byte value="xd"/>
<byte value="xd"/>
如果您没有加密档案，可以点“创建加密档案”按钮去创建一个加密档案，创建完成后，再加密文件到加密档案。<byte value="xd"/>
<byte value="xd"/>
如果您已有加密档案，可以点“打开加密档案”按钮，去打开一个加密档案。<byte value="xd"/>
<byte value="xd"/>
您也可以点“稍后”按钮，进入软件后再创建或打开加密档案。</source>
        <translation>Arkelo packs many files, encrypted, into one file: an archive.<byte value="xd"/>
<byte value="xd"/>
If you have no archive yet, click &quot;Create Archive&quot; to create one, then encrypt files into it.<byte value="xd"/>
<byte value="xd"/>
If you already have an archive, click &quot;Open Archive&quot; to open it.<byte value="xd"/>
<byte value="xd"/>
You can also click &quot;Later&quot; and create or open an archive from the program&apos;s menus.</translation>
    </message>
    <message>
        <source>&lt;h3&gt;欢迎使用 Arkelo&lt;/h3&gt;&lt;p&gt;Arkelo 把您的照片、视频、音频、文本和其它文件加密保存在一个加密档案（.lkbx）里。档案里可以建立文件夹，像在磁盘上一样分门别类地整理文件。&lt;/p&gt;&lt;p&gt;照片可以直接浏览，文本可以直接阅读，视频和音频可以直接在档案里播放，解密的内容只留在内存里，不写到磁盘上。需要时，也可以把文件解密回磁盘。&lt;/p&gt;&lt;p&gt;请务必牢记加密档案的密码：密码一旦忘记，档案里的文件就无法取回。&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Welcome to Arkelo&lt;/h3&gt;&lt;p&gt;Arkelo keeps your photos, videos, music, texts and other files encrypted in one archive (.lkbx). You can make folders in it and sort your files as you would on disk.&lt;/p&gt;&lt;p&gt;Photos can be viewed, texts read, and videos and music played right inside the archive; what is decrypted stays in memory and is never written to disk. When you need to, you can also decrypt files back to disk.&lt;/p&gt;&lt;p&gt;Be sure to remember the archive&apos;s password: once it is forgotten, the files in the archive cannot be recovered.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>arkelo::TNameDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文件名不能为空，不能是“.”或“..”，也不能包含控制字符，请重新输入一个%1。</source>
        <translation>A file name cannot be empty, &quot;.&quot; or &quot;..&quot;, nor hold control characters. Please enter another %1.</translation>
    </message>
    <message>
        <source>文件名不能包含下列任何字符：<byte value="xd"/>
</source>
        <translation>A file name cannot hold any of these characters:<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>arkelo::TPanelImage</name>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>逆时针旋转90度</source>
        <translation>Rotate 90° Counterclockwise</translation>
    </message>
    <message>
        <source>顺时针旋转90度</source>
        <translation>Rotate 90° Clockwise</translation>
    </message>
    <message>
        <source>复制到粘贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>查看(&amp;V)...</source>
        <translation>&amp;View...</translation>
    </message>
    <message>
        <source>解密(&amp;D)...</source>
        <translation>&amp;Decrypt...</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
</context>
<context>
    <name>arkelo::TPanelText</name>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>自动换行</source>
        <translation>Word wrap</translation>
    </message>
    <message>
        <source>解密(&amp;D)...</source>
        <translation>&amp;Decrypt...</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>解密到</source>
        <translation>Decrypt to</translation>
    </message>
    <message>
        <source>文本文档(*.txt)</source>
        <translation>Text documents (*.txt)</translation>
    </message>
</context>
<context>
    <name>arkelo::TPanelVideo</name>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>播放(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>解密(&amp;D)...</source>
        <translation>&amp;Decrypt...</translation>
    </message>
</context>
<context>
    <name>arkelo::TPasswordStrengthMeter</name>
    <message>
        <source>生成(&amp;G)</source>
        <translation>&amp;Generate</translation>
    </message>
    <message>
        <source>生成一个 16 个字符的随机密码</source>
        <translation>Generate a random password of 16 characters</translation>
    </message>
    <message>
        <source>已生成新密码：

%1

请把它记在安全的地方：忘记密码，档案里的内容就再也打不开了。
要把它复制到剪贴板吗？（锁定或退出时会清除）</source>
        <translation>A new password was generated:

%1

Keep it somewhere safe: once the password is forgotten, the archive can never be opened again.
Copy it to the clipboard? (It is cleared when the archive locks or the program exits.)</translation>
    </message>
</context>
<context>
    <name>arkelo::TextDecode</name>
    <message>
        <source>解密文本文件CRC32检验码错误。</source>
        <translation>The CRC-32 checksum of the decrypted text does not match.</translation>
    </message>
</context>
</TS>
