# IMAGE_IMPORT_DESCRIPTOR
	.section	.idata$2
	.global	__head__work_wt_i16_check_build_bench_tables_16000_imports_libexports_a
__head__work_wt_i16_check_build_bench_tables_16000_imports_libexports_a:
	.rva	hname	#Ptr to image import by name list
	#this should be the timestamp, but NT sometimes
	#doesn't load DLLs when this is set.
	.long	0	# loaded time
	.long	0	# Forwarder chain
	.rva	___work_wt_i16_check_build_bench_tables_16000_imports_libexports_a_iname	# imported dll's name
	.rva	fthunk	# pointer to firstthunk
#Stuff for compatibility
	.section	.idata$5
fthunk:
	.section	.idata$4
hname:
